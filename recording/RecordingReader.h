// Any recording as the receiver hears it: WAV (8/16/24/32-bit integer, 32/64-bit float,
// WAVE_FORMAT_EXTENSIBLE), FLAC, Ogg and whatever else libsndfile reads, from a file, a pipe
// or standard input, or raw samples on standard input; one channel of it or both mixed,
// converted by libsoxr to 8000 samples/s and delivered block by block on the signed 16-bit
// scale, clipped at full scale. Memory stays the same whatever the recording's length.
// Mono 16-bit PCM WAV, the receiver's own format, is read as it lies, without libsndfile,
// and at 8000 samples/s straight into the caller's buffer: libsndfile and libsoxr are
// loaded only for what needs them (SoundLibraries.h).
#pragma once

#include "BeaconFormat.h"
#include "RecordingStream.h"
#include "SoundLibraries.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class EChannel
{
    Mix,
    Left,
    Right
};

enum class ERawFormat
{
    S16, // signed 16-bit little-endian
    F32  // 32-bit float little-endian, full scale 1.0
};

struct SRecordingOptions
{
    EChannel channel = EChannel::Mix;         // which channel of a stereo recording
    int nRawRate = BeaconFormat::kSampleRate; // raw samples on standard input: their rate
    ERawFormat rawFormat = ERawFormat::S16;
};

constexpr int kReceiverRate = BeaconFormat::kSampleRate;
constexpr int kLowestRate = kReceiverRate;
constexpr int kHighestRate = 192000;
// Rates beyond this are no recorder's: a header that claims one is damaged.
constexpr int64_t kConvertibleRate = 10000000;

class CRecordingReader
{
public:
    CRecordingReader();
    ~CRecordingReader();
    CRecordingReader(const CRecordingReader&) = delete;
    CRecordingReader& operator=(const CRecordingReader&) = delete;

    // nStopFd turns readable when waiting for input should end: a pipe, a FIFO or a
    // terminal then ends as if it had no more to give. Set before Open.
    void SetStopDescriptor(int nStopFd) { m_nStopFd = nStopFd; }

    // path "-" is standard input: a recording when it starts with a container's header,
    // raw samples otherwise. False, with the file and the reason in words, when unusable.
    bool Open(const std::string& path, const SRecordingOptions& options, std::string* pError);

    // Raw samples (options.rawFormat at options.nRawRate) from read, which gives up to the
    // bytes asked for as they come, 0 at the end, -1 on an error; name is for messages.
    using FRawRead = std::function<long(void* pDst, long nBytes)>;
    bool OpenRaw(FRawRead read, const std::string& name, const SRecordingOptions& options,
                 std::string* pError);

    // Up to nSamples at 8000 samples/s; fewer only at the end of the input (or when a stop
    // signal interrupted the wait for it). 0 at the end, -1 on a read error (*pError).
    long Read(double* pDst, long nSamples, std::string* pError);

    // Samples without a header: standard input that is no recording, or OpenRaw's.
    bool IsRaw() const { return m_bRaw; }
    // Frames the recording holds as its header says, 0 when it does not say (raw input,
    // a pipe); and the frames read from it so far.
    uint64_t SourceFrames() const { return m_nSourceFrames; }
    uint64_t SourceFramesRead() const { return m_nFramesRead; }
    const std::string& Name() const { return m_Name; }
    int SourceRate() const { return m_nRate; }
    int SourceChannels() const { return m_nChannels; }

    // The WAV header's data chunk said 0 bytes: read to the end of the input instead.
    bool HadEmptyDataSize() const { return m_Stream.HadEmptyDataSize(); }

    // After the end: frames the WAV header promised that the input did not hold.
    uint64_t MissingFrames() const;

    // Samples that were not finite numbers (NaN, infinity), read as 0 before anything
    // else saw them, and the source frame of the first.
    uint64_t NonFiniteSamples() const { return m_nNonFinite; }
    uint64_t FirstNonFiniteFrame() const { return m_nFirstNonFiniteFrame; }

    // Damage the decoder met in a compressed recording (FLAC, Ogg, ...): where, in source
    // frames (near there when the decoder says no more), the decoder's own words, and the
    // frames skipped to read on past it, read as silence so that later times stay right (0
    // where the decoder skipped them itself, or could not read on). A FLAC decoder stops at
    // its first error: a file is opened again and read from past the damaged frame; a
    // pipe cannot be, and ends there.
    struct SDamage
    {
        uint64_t nFrame;
        std::string what;
        uint64_t nSkipped;
    };
    static constexpr size_t kDamageKept = 16;
    // The first kDamageKept of them, in order; all of them counted.
    const std::vector<SDamage>& Damage() const { return m_Damage; }
    uint64_t DamageCount() const { return m_nDamage; }

    // The recording stopped before its end: cut off (an Ogg stream without its last page),
    // or damaged where it could not be read past. Why, in the decoder's words.
    bool EndedEarly() const { return !m_EndedEarly.empty(); }
    const std::string& EndedEarlyWhy() const { return m_EndedEarly; }
    // After the end of a damaged recording: the frames its header gives that the decoder
    // did not (it skips what it cannot read, and times after that come early).
    uint64_t UndecodedFrames() const;

private:
    // dValue, or 0 when it is not finite (counted): one would ruin the resampler's and the
    // demodulator's state for the rest of the input.
    double Finite(double dValue, uint64_t nFrame);
    long ReadMono(std::string* pError); // into m_Mono; frames, 0 at the end, -1 on error
    // Up to nMax frames of m_RawRead's bytes into pOut; frames, 0 at the end, -1 on error.
    long ReadRawMono(double* pOut, long nMax, std::string* pError);
    long ReadDirect(double* pDst, long nSamples, std::string* pError);
    bool OpenWithLibsndfile(ESignature signature, std::string* pError);
    // What the decoder logged since it was last asked: damage it met before frame nAt, a
    // stream cut short, or the words of an error (into m_DecoderWords).
    void ReadDecoderLog(uint64_t nAt);
    void AddDamage(uint64_t nFrame, const std::string& what, uint64_t nSkipped);
    // Opens the file again after the decoder stopped at frame nAt and seeks past the
    // damage; true when the decoding can go on, with the skip recorded.
    bool ReadPastDamage(uint64_t nAt, const std::string& what);
    bool Prepare(const std::string& shown, std::string* pError);
    bool Convert(std::string* pError);

    std::string m_Name; // as messages show it
    SRecordingOptions m_Options;
    int m_nStopFd = -1;
    CRecordingStream m_Stream;
    FRawRead m_RawRead; // raw samples or plain PCM: from the stream or from the caller
    ERawFormat m_RawFormat = ERawFormat::S16; // of what m_RawRead gives
    bool m_bRaw = false;
    uint64_t m_nDataBytesLeft = 0; // plain PCM: of its data chunk
    const SSndfile* m_pSndfile = nullptr;
    SNDFILE* m_pFile = nullptr;
    const SSoxr* m_pSoxr = nullptr;
    soxr_t m_pResampler = nullptr;
    int m_nRate = kReceiverRate;
    int64_t m_nClaimedRate = -1; // a plain WAV header's rate as written; -1 from elsewhere
    int m_nChannels = 1;
    uint64_t m_nSourceFrames = 0;
    uint64_t m_nFramesRead = 0;
    uint64_t m_nNonFinite = 0;
    uint64_t m_nFirstNonFiniteFrame = 0;
    std::vector<SDamage> m_Damage;
    uint64_t m_nDamage = 0;
    std::string m_EndedEarly;
    std::vector<char> m_DecoderLog;   // libsndfile's log, as last read
    size_t m_nDecoderLogSeen = 0;     // of its length
    std::string m_DecoderWords;       // the last error it logged
    uint64_t m_nSilenceOwed = 0;      // frames skipped past damage, still to be given as 0
    std::vector<double> m_Frames;     // interleaved input frames
    std::vector<unsigned char> m_Raw; // raw input bytes, with a partial frame carried over
    size_t m_nRawCarry = 0;
    std::vector<double> m_Mono;      // one block of the chosen channel
    std::vector<double> m_Converted; // at 8000 samples/s, waiting to be delivered
    size_t m_nConvertedAt = 0;
    size_t m_nConvertedEnd = 0;
    bool m_bInputEnded = false;
    bool m_bDrained = false;
};

// True when path is already what the engine's WAV source plays: a WAV file of mono 16-bit
// PCM at 8000 samples/s (as libsndfile reads its header).
bool IsReceiverWav(const std::string& path);

// Told after each block of a conversion how many of the recording's frames are read and
// how many it holds (0 when unknown); returns false to stop the conversion.
using FConversionProgress = std::function<bool(uint64_t nFramesRead, uint64_t nFrames)>;

// Converts any recording the reader takes into a mono 16-bit PCM WAV file at 8000
// samples/s at outputPath, block by block. False with the reason when it fails or
// progress stopped it; a partly written output is removed.
bool ConvertToReceiverWav(const std::string& input, const std::string& outputPath,
                          std::string* pError, const SRecordingOptions& options = {},
                          const FConversionProgress& progress = {});
