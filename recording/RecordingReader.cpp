/*
 * Turns a recording, whether from a path, standard input or a caller's callback, into mono doubles
 * at the receiver's rate on the 16-bit scale. Open and OpenRaw pick the source, m_RawRead for
 * bytes or m_pFile for libsndfile, and end in Prepare, which checks the format and sizes the
 * buffers. Read empties m_Converted and has Convert refill it from ReadMono, through soxr when the
 * rates differ; 16-bit bytes at the receiver's rate take the shorter way through ReadDirect.
 * Positions of damage and bad samples are source frames, counted by m_nFramesRead before
 * conversion. m_bInputEnded marks the end of the source, m_bDrained that of the converter behind
 * it.
 */
#include "RecordingReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr long kBlockFrames = BeaconFormat::kPassSamples; // a receive pass

std::string Quoted(const std::string& path)
{
    return path == "-" ? std::string("standard input") : "'" + path + "'";
}

} // namespace

CRecordingReader::CRecordingReader() = default;

// Each handle is created through its library's table, so a non-null handle means the table pointer
// is set too. m_Stream, which libsndfile reads through, outlives the close because members are
// destroyed after this body.
CRecordingReader::~CRecordingReader()
{
    if (m_pResampler)
        m_pSoxr->destroy(m_pResampler);
    if (m_pFile)
        m_pSndfile->close(m_pFile);
}

bool CRecordingReader::Open(const std::string& path, const SRecordingOptions& options,
                            std::string* pError)
{
    m_Name = Quoted(path);
    m_Options = options;
    const bool bStdin = path == "-";
    // A FIFO opened without O_NONBLOCK would wait for its writer where no stop can reach.
    const int nFd =
        bStdin ? STDIN_FILENO
               : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (m_nStopFd >= 0 ? O_NONBLOCK : 0));
    if (nFd < 0)
    {
        *pError = "cannot open " + m_Name + ": " + std::strerror(errno);
        return false;
    }
    // The flag served the opening only. Left on, a read from a FIFO whose writer has nothing ready
    // would fail with EAGAIN instead of waiting.
    if (!bStdin && m_nStopFd >= 0)
        ::fcntl(nFd, F_SETFL, ::fcntl(nFd, F_GETFL) & ~O_NONBLOCK);
    std::string reason;
    m_Stream.SetStopDescriptor(m_nStopFd);
    if (!m_Stream.Open(nFd, !bStdin, &reason))
    {
        *pError = "cannot read " + m_Name + ": " + reason;
        return false;
    }

    const ESignature signature = m_Stream.Signature();
    if (signature == ESignature::Mpeg && !m_Stream.IsSeekable())
    {
        *pError =
            m_Name + " holds MPEG audio (MP3), which can be read from a file but not through a " +
            "pipe: give the file's name, or convert it on the way, as in: sox in.mp3 -t wav " +
            "- | quadrel-rx -";
        return false;
    }
    SPcm16Layout pcm;
    // A stop during the opening also lands here, whatever the path, so that no header is parsed
    // from an interrupted start. MPEG on standard input gets this far only when the stream can
    // seek, and goes on to the branches below.
    if (m_Stream.WasStopped() ||
        (bStdin && signature != ESignature::Container && signature != ESignature::Mpeg))
    {
        m_bRaw = true;
        m_RawFormat = options.rawFormat;
        m_nRate = options.nRawRate;
        m_nClaimedRate = -1;
        m_nChannels = 1;
        m_RawRead = [this](void* pDst, long nBytes) { return m_Stream.ReadRaw(pDst, nBytes); };
    }
    else if (m_Stream.PlainPcm16(&pcm) && pcm.nChannels == 1)
    {
        if (m_Stream.IsSeekable() && pcm.nDataBytes == 0)
        {
            *pError = m_Name + " holds no samples";
            return false;
        }
        // A rate beyond any int is refused below, by the rate the header gave.
        m_nClaimedRate = pcm.nRate;
        // Cutting to one above the highest rate keeps the value within an int and still out of
        // range: a header's 4000000000 becomes 192001, which Prepare refuses while its message
        // quotes m_nClaimedRate.
        m_nRate = static_cast<int>(std::min<int64_t>(pcm.nRate, kHighestRate + 1));
        m_nChannels = 1;
        // As libsndfile counts them: what the header claims, as far as the file reaches.
        if (m_Stream.IsSeekable())
            m_nSourceFrames =
                std::min<uint64_t>(pcm.nDataBytes,
                                   static_cast<uint64_t>(m_Stream.FileLength() - pcm.nDataStart)) /
                2;
        // This is the header's claim, not the length cut to the file, so in a shorter file the
        // reads run dry before this count does.
        m_nDataBytesLeft = pcm.nDataBytes;
        m_Stream.SetRawPosition(pcm.nDataStart);
        // The data chunk and nothing after it.
        m_RawRead = [this](void* pDst, long nBytes)
        {
            // With 100 bytes left and 960 asked for, 100 are read. With none left the stream is
            // not touched and the 0 returned tells ReadRawMono that the input has ended.
            const long nAsk = static_cast<long>(std::min<uint64_t>(nBytes, m_nDataBytesLeft));
            const long nGot = nAsk > 0 ? m_Stream.ReadRaw(pDst, nAsk) : 0;
            if (nGot > 0)
                m_nDataBytesLeft -= static_cast<uint64_t>(nGot);
            return nGot;
        };
    }
    else if (!OpenWithLibsndfile(signature, pError))
        return false;

    // The first argument only appears in the sox commands that messages suggest, where "-" would
    // not name a file to convert.
    return Prepare(bStdin ? "input.wav" : path, pError);
}

bool CRecordingReader::OpenWithLibsndfile(ESignature signature, std::string* pError)
{
    std::string why;
    m_pSndfile = Sndfile(&why);
    if (!m_pSndfile)
    {
        *pError = "cannot read " + m_Name + ": libsndfile cannot be loaded: " + why;
        return false;
    }
    SF_INFO info{};
    m_Stream.SetOpening(true);
    // libsndfile keeps the pointer to m_Stream for its callbacks, so this object must stay at its
    // address while m_pFile is open; the deleted copy operations see to that.
    m_pFile = m_pSndfile->open_virtual(&CRecordingStream::VirtualIo(), SFM_READ, &info, &m_Stream);
    m_Stream.SetOpening(false);
    if (!m_pFile)
    {
        // There is no handle to ask after a failed opening; with a null one libsndfile gives the
        // error of the last open.
        why = m_pSndfile->strerror(nullptr);
        *pError = signature != ESignature::None
                      ? m_Name + " cannot be read: " + why
                      : m_Name + " is not a RIFF WAVE file nor any other recording " +
                            "libsndfile reads (" + why + ")";
        return false;
    }
    m_nRate = info.samplerate;
    m_nClaimedRate = -1;
    m_nChannels = info.channels;
    // What opening logged is the header's; damage shows in what reading adds.
    m_DecoderLog.resize(16384);
    m_pSndfile->command(m_pFile, SFC_GET_LOG_INFO, m_DecoderLog.data(),
                        static_cast<int>(m_DecoderLog.size()));
    m_nDecoderLogSeen = ::strnlen(m_DecoderLog.data(), m_DecoderLog.size());
    // A pipe's header may claim any length, or none (SF_COUNT_MAX).
    if (info.seekable && info.frames > 0 && info.frames != SF_COUNT_MAX)
        m_nSourceFrames = static_cast<uint64_t>(info.frames);
    // A WAV whose data chunk says 0 bytes is let through, since it is read to the end of the
    // input; m_nSourceFrames then stays 0, meaning unknown.
    if (info.seekable && info.frames == 0 && !m_Stream.HadEmptyDataSize())
    {
        *pError = m_Name + " holds no samples";
        return false;
    }
    return true;
}

// m_Stream is never opened on this way and the stop descriptor plays no part: to end a wait, the
// callback itself has to return 0.
bool CRecordingReader::OpenRaw(FRawRead read, const std::string& name,
                               const SRecordingOptions& options, std::string* pError)
{
    m_Name = name;
    m_Options = options;
    m_bRaw = true;
    m_RawFormat = options.rawFormat;
    m_RawRead = std::move(read);
    m_nRate = options.nRawRate;
    m_nClaimedRate = -1;
    m_nChannels = 1;
    return Prepare(name, pError);
}

// Checks channels and rate, and sets up the buffers and the rate converter.
bool CRecordingReader::Prepare(const std::string& shown, std::string* pError)
{
    if (m_nChannels < 1 || m_nChannels > 2)
    {
        *pError = m_Name + " has " + std::to_string(m_nChannels) +
                  " channels; the receiver takes one or two. Keep two with: sox '" + shown +
                  "' two-channels.wav remix 1 2";
        return false;
    }
    if (m_nRate < kLowestRate || m_nRate > kHighestRate)
    {
        // Only a plain WAV header sets m_nClaimedRate, because only there may m_nRate have been
        // cut; elsewhere it is -1 and m_nRate is the rate as given.
        const int64_t nClaimed = m_nClaimedRate >= 0 ? m_nClaimedRate : m_nRate;
        if (nClaimed <= 0)
        {
            *pError = m_Name + "'s header gives a sample rate of " + std::to_string(nClaimed) +
                      ": the recording is damaged, or was never finished";
            return false;
        }
        *pError = m_Name + " is sampled at " + std::to_string(nClaimed) +
                  " samples/s; the receiver takes 8000 to 192000";
        // A rate no recorder writes is a damaged header, which no conversion mends.
        if (nClaimed <= kConvertibleRate)
        {
            // 4000 samples/s is sent to the receiver's own rate, 384000 to 48000, which is in
            // range and leaves the last step to this reader.
            const int nTo = m_nRate < kLowestRate ? kReceiverRate : 48000;
            *pError += ". Convert it with: sox '" + shown + "' -r " + std::to_string(nTo) +
                       " converted.wav";
        }
        return false;
    }

    if (m_pFile)
        m_Frames.resize(static_cast<size_t>(kBlockFrames * m_nChannels));
    // Four bytes is the larger of the two raw frame sizes, so the buffer holds a block of either
    // format.
    if (m_RawRead)
        m_Raw.resize(static_cast<size_t>(kBlockFrames) * sizeof(float));
    m_Mono.resize(kBlockFrames);
    // At equal rates m_pResampler stays null, which Read and Convert take to mean that no
    // conversion is needed.
    if (m_nRate != kReceiverRate)
    {
        std::string why;
        m_pSoxr = Soxr(&why);
        if (!m_pSoxr)
        {
            *pError = "cannot convert " + m_Name + " to 8000 samples/s: libsoxr cannot be " +
                      "loaded: " + why;
            return false;
        }
        soxr_error_t error = nullptr;
        // Both sides are 64-bit floats with one channel, since ReadMono has picked or mixed the
        // channels before the converter sees them.
        const soxr_io_spec_t io = m_pSoxr->io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
        const soxr_quality_spec_t quality = m_pSoxr->quality_spec(SOXR_HQ, 0);
        m_pResampler = m_pSoxr->create(m_nRate, kReceiverRate, 1, &error, &io, &quality, nullptr);
        if (!m_pResampler)
        {
            *pError = "cannot convert " + m_Name + " to 8000 samples/s: " + error;
            return false;
        }
    }
    // One block in, at most its share plus what the converter holds back, out.
    m_Converted.resize(static_cast<size_t>(kBlockFrames) + 1024);
    return true;
}

// Read's clipping could not do this job, as std::clamp passes a NaN through. Only the first call
// with a bad value stores its frame, so callers must go through the samples in order.
double CRecordingReader::Finite(double dValue, uint64_t nFrame)
{
    if (std::isfinite(dValue))
        return dValue;
    if (m_nNonFinite++ == 0)
        m_nFirstNonFiniteFrame = nFrame;
    return 0.0;
}

long CRecordingReader::ReadRawMono(double* pOut, long nMax, std::string* pError)
{
    const size_t nFrameBytes = m_RawFormat == ERawFormat::S16 ? 2 : 4;
    const size_t nWant = static_cast<size_t>(std::min(nMax, kBlockFrames)) * nFrameBytes;
    // New bytes go behind the part of a frame left from the last call. With 3 bytes of a float
    // carried and one frame wanted, 1 byte is asked for; the carry is always shorter than a frame,
    // so at least one byte is requested as long as nMax is positive.
    const long nGot = m_RawRead(m_Raw.data() + m_nRawCarry, static_cast<long>(nWant - m_nRawCarry));
    // The message is built from errno, so whatever stands behind m_RawRead has to leave it set
    // when it returns a negative count.
    if (nGot < 0)
    {
        *pError = "read error on " + m_Name + ": " + std::strerror(errno);
        return -1;
    }
    // Short only at the end of the input or when a stop ended the wait.
    m_bInputEnded = nGot == 0;
    const size_t nBytes = m_nRawCarry + static_cast<size_t>(nGot);
    const size_t nFrames = nBytes / nFrameBytes;
    const unsigned char* p = m_Raw.data();
    if (nFrameBytes == 2)
        for (size_t n = 0; n < nFrames; ++n, p += 2)
            pOut[n] = static_cast<int16_t>(p[0] | p[1] << 8);
    else
        for (size_t n = 0; n < nFrames; ++n, p += 4)
        {
            // The top byte is widened before its shift, as a value of 0x80 or more would not fit a
            // signed int. Bytes 00 00 00 3F give 0x3F000000, which is 0.5 and becomes 16384.
            const uint32_t nBits =
                p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
            float fValue;
            std::memcpy(&fValue, &nBits, sizeof fValue);
            pOut[n] = Finite(32768.0 * fValue, m_nFramesRead + n);
        }
    // A partial frame waits for the rest of its bytes.
    m_nRawCarry = nBytes - nFrames * nFrameBytes;
    // Five bytes of 16-bit input give two frames, and the fifth byte moves to the front. A partial
    // frame still here when the input ends is never delivered.
    std::memmove(m_Raw.data(), m_Raw.data() + nFrames * nFrameBytes, m_nRawCarry);
    m_nFramesRead += nFrames;
    return static_cast<long>(nFrames);
}

// 16-bit samples at the receiver's rate need neither conversion nor clipping: straight
// into the caller's buffer, as many as come.
long CRecordingReader::ReadDirect(double* pDst, long nSamples, std::string* pError)
{
    long nDone = 0;
    // One byte of a 16-bit sample yields 0 frames without being the end, so the loop goes by
    // m_bInputEnded and not by the count.
    while (nDone < nSamples && !m_bInputEnded)
    {
        const long nGot = ReadRawMono(pDst + nDone, nSamples - nDone, pError);
        if (nGot < 0)
            return -1;
        nDone += nGot;
    }
    return nDone;
}

long CRecordingReader::ReadMono(std::string* pError)
{
    if (!m_pFile)
        return ReadRawMono(m_Mono.data(), kBlockFrames, pError);
    // Silence is counted like decoded frames so that m_nFramesRead meets the decoder again: damage
    // at 5000 with 1024 skipped brings the count to 6024, the frame ReadPastDamage sought to.
    if (m_nSilenceOwed > 0)
    {
        const long nSilent = static_cast<long>(std::min<uint64_t>(m_nSilenceOwed, kBlockFrames));
        std::fill_n(m_Mono.begin(), nSilent, 0.0);
        m_nSilenceOwed -= static_cast<uint64_t>(nSilent);
        m_nFramesRead += static_cast<uint64_t>(nSilent);
        return nSilent;
    }
    // The log does not tell this code the frame, so what it reports is placed at the start of the
    // block during which it appeared.
    const uint64_t nBefore = m_nFramesRead;
    const sf_count_t nRead = m_pSndfile->readf_double(m_pFile, m_Frames.data(), kBlockFrames);
    const sf_count_t nFrames = std::max<sf_count_t>(nRead, 0);
    // The error is asked for even when frames came, since a decoder can deliver part of a block
    // before it stops.
    const bool bFailed = nRead < 0 || m_pSndfile->error(m_pFile) != SF_ERR_NO_ERROR;
    const std::string failure = bFailed ? m_pSndfile->strerror(m_pFile) : std::string();
    ReadDecoderLog(nBefore);
    m_nFramesRead += static_cast<uint64_t>(nFrames);
    if (bFailed)
    {
        // The decoder stopped at damage: read on past it where the file allows, else end
        // there. An input that gives nothing at all is no recording.
        const std::string what = m_DecoderWords.empty() ? failure : m_DecoderWords;
        if (nFrames == 0 && m_nFramesRead == 0)
        {
            *pError = "read error in " + m_Name + ": " + what;
            return -1;
        }
        // m_nFramesRead already includes the frames that came with the failure, so the skip starts
        // after them; they are returned now and the silence by the next call. When none came, the
        // nested call returns at the silence branch and goes no deeper.
        if (!ReadPastDamage(m_nFramesRead, what))
        {
            AddDamage(m_nFramesRead, what, 0);
            m_EndedEarly = what;
            m_bInputEnded = true;
        }
        else if (nFrames == 0)
            return ReadMono(pError); // the silence in place of the damage
    }
    else if (nFrames == 0)
        return 0;
    else
        m_bInputEnded = nFrames < kBlockFrames;
    for (sf_count_t n = 0; n < nFrames; ++n)
    {
        const double* pFrame = &m_Frames[static_cast<size_t>(n * m_nChannels)];
        double dValue = pFrame[0];
        // Left needs no case, being the value already taken. Mix averages, so two channels at 1.0
        // stay at 1.0.
        if (m_nChannels == 2)
        {
            if (m_Options.channel == EChannel::Right)
                dValue = pFrame[1];
            else if (m_Options.channel == EChannel::Mix)
                dValue = 0.5 * (pFrame[0] + pFrame[1]);
        }
        // The count already includes this block: with 3000 frames read after a block of 1000, its
        // first sample is frame 2000.
        m_Mono[static_cast<size_t>(n)] =
            Finite(32768.0 * dValue, m_nFramesRead - static_cast<uint64_t>(nFrames - n));
    }
    return static_cast<long>(nFrames);
}

long CRecordingReader::Read(double* pDst, long nSamples, std::string* pError)
{
    if (!m_pFile && !m_pResampler && m_RawFormat == ERawFormat::S16)
        return ReadDirect(pDst, nSamples, pError);
    long nDone = 0;
    while (nDone < nSamples)
    {
        // Clipping waits until here because float input can exceed full scale and the converter's
        // filter can overshoot it.
        if (m_nConvertedAt < m_nConvertedEnd)
        {
            const size_t nTake =
                std::min(m_nConvertedEnd - m_nConvertedAt, static_cast<size_t>(nSamples - nDone));
            for (size_t n = 0; n < nTake; ++n)
                pDst[nDone + static_cast<long>(n)] =
                    std::clamp(m_Converted[m_nConvertedAt + n], -32768.0, 32767.0);
            m_nConvertedAt += nTake;
            nDone += static_cast<long>(nTake);
            continue;
        }
        // Tested only once m_Converted is empty: without a converter, the last block and this flag
        // are set by the same call of Convert, and an earlier test would lose that block.
        if (m_bDrained)
            break;
        if (!Convert(pError))
            return -1;
    }
    return nDone;
}

// The next block of input into m_Converted; at the end of the input, what the converter
// still holds.
bool CRecordingReader::Convert(std::string* pError)
{
    // Whatever lay in m_Converted is discarded, so Read calls this only after delivering all of
    // it.
    m_nConvertedAt = 0;
    m_nConvertedEnd = 0;
    long nIn = 0;
    if (!m_bInputEnded)
    {
        nIn = ReadMono(pError);
        if (nIn < 0)
            return false;
        // ReadMono may note the end along with a last block, which the first operand keeps; an
        // empty read from libsndfile sets no flag of its own.
        m_bInputEnded = m_bInputEnded || nIn == 0;
    }
    if (!m_pResampler)
    {
        std::copy_n(m_Mono.begin(), nIn, m_Converted.begin());
        m_nConvertedEnd = static_cast<size_t>(nIn);
        m_bDrained = m_bInputEnded;
        return true;
    }
    // Without input, soxr drains what it still holds, a little per call.
    size_t nOut = 0;
    const soxr_error_t error =
        m_pSoxr->process(m_pResampler, nIn > 0 ? m_Mono.data() : nullptr, static_cast<size_t>(nIn),
                         nullptr, m_Converted.data(), m_Converted.size(), &nOut);
    if (error)
    {
        *pError = "cannot convert " + m_Name + " to 8000 samples/s: " + error;
        return false;
    }
    m_nConvertedEnd = nOut;
    // The filter may give nothing for its first input, so an empty output counts as the end only
    // when no input went in either. Otherwise Read simply calls again.
    m_bDrained = nIn == 0 && nOut == 0;
    return true;
}

// Words join the last entry only while it is also the newest damage. Once a 17th is counted, the
// last one kept is the 16th and nothing more is added to it.
void CRecordingReader::AddDamage(uint64_t nFrame, const std::string& what, uint64_t nSkipped)
{
    // A decoder may say more than one thing about one place.
    if (!m_Damage.empty() && m_Damage.back().nFrame == nFrame && m_nDamage <= kDamageKept)
    {
        m_Damage.back().what += "; " + what;
        m_Damage.back().nSkipped += nSkipped;
        return;
    }
    if (m_nDamage++ < kDamageKept)
        m_Damage.push_back(SDamage{nFrame, what, nSkipped});
}

// libsndfile says what its decoders meet only in its log: a FLAC frame that fails its
// check, an Ogg page missing or cut. Its log has a fixed size and stops taking lines once
// full; what goes unlogged then still shows as frames missing at the end.
void CRecordingReader::ReadDecoderLog(uint64_t nAt)
{
    m_pSndfile->command(m_pFile, SFC_GET_LOG_INFO, m_DecoderLog.data(),
                        static_cast<int>(m_DecoderLog.size()));
    const size_t nLength = ::strnlen(m_DecoderLog.data(), m_DecoderLog.size());
    if (nLength <= m_nDecoderLogSeen)
        return;
    const std::string added(m_DecoderLog.data() + m_nDecoderLogSeen, nLength - m_nDecoderLogSeen);
    m_nDecoderLogSeen = nLength;
    size_t nStart = 0;
    while (nStart < added.size())
    {
        // Without a further newline find gives npos, cut here to the end of the text; the start
        // then passes the end and the loop stops.
        const size_t nEnd = std::min(added.find('\n', nStart), added.size());
        const std::string line = added.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        // The sorting rests on libsndfile's wording and the first match wins; a line that matches
        // nothing is dropped.
        if (line.find("unexpectedly") != std::string::npos ||
            line.find("End-Of-Stream") != std::string::npos)
            m_EndedEarly = line;
        else if (line.find("hole") != std::string::npos ||
                 line.find("Corrupt") != std::string::npos)
            AddDamage(nAt, line, 0);
        else if (line.starts_with("ERROR"))
            m_DecoderWords = line;
    }
}

bool CRecordingReader::ReadPastDamage(uint64_t nAt, const std::string& what)
{
    if (!m_Stream.IsSeekable())
        return false;
    // A frame of FLAC holds at most 65535 samples; further on is another fault.
    for (uint64_t nSkip = 1024; nSkip <= 65536; nSkip *= 2)
    {
        // With 100000 frames known and damage at 99000, even the first skip would reach past the
        // end, so the loop stops before closing the file. An unknown length, 0, leaves all seven
        // skips from 1024 to 65536 to be tried.
        if (m_nSourceFrames > 0 && nAt + nSkip >= m_nSourceFrames)
            break;
        m_pSndfile->close(m_pFile);
        // The new handle parses the header again, so the stream has to stand at its beginning.
        m_Stream.SetRawPosition(0);
        SF_INFO info{};
        m_pFile =
            m_pSndfile->open_virtual(&CRecordingStream::VirtualIo(), SFM_READ, &info, &m_Stream);
        if (!m_pFile)
            return false;
        // What opening logs is no damage.
        m_nDecoderLogSeen = 0;
        m_DecoderWords.clear();
        ReadDecoderLog(nAt);
        m_DecoderWords.clear();
        // A seek that works does not prove that decoding will. If the next read fails, ReadMono
        // comes back here with a frame at least 1024 further on, so repeated damage still makes
        // headway.
        if (m_pSndfile->seek(m_pFile, static_cast<sf_count_t>(nAt + nSkip), SEEK_SET) >= 0)
        {
            AddDamage(nAt, what, nSkip);
            m_nSilenceOwed = nSkip;
            return true;
        }
    }
    return false;
}

uint64_t CRecordingReader::UndecodedFrames() const
{
    // Where the decoding stopped at the damage, nothing came after it.
    if (m_nDamage == 0 || !m_bInputEnded || EndedEarly() || m_nSourceFrames <= m_nFramesRead)
        return 0;
    // A header giving 100000 frames of which 99000 were read leaves 1000; the test above keeps the
    // subtraction from wrapping below zero.
    return m_nSourceFrames - m_nFramesRead;
}

uint64_t CRecordingReader::MissingFrames() const
{
    if (m_bRaw || m_Stream.ClaimedDataBytes() == 0 || !m_bInputEnded)
        return 0;
    SF_INFO info{};
    info.format = SF_FORMAT_PCM_16; // plain PCM, read without libsndfile
    // With libsndfile in use its real format replaces the 16-bit default, which would otherwise
    // give the wrong frame size.
    if (m_pFile)
        m_pSndfile->command(m_pFile, SFC_GET_CURRENT_SF_INFO, &info, sizeof info);
    const int nFrameBytes = m_nChannels * [&]
    {
        switch (info.format & SF_FORMAT_SUBMASK)
        {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
            return 1;
        case SF_FORMAT_PCM_16:
            return 2;
        case SF_FORMAT_PCM_24:
            return 3;
        case SF_FORMAT_DOUBLE:
            return 8;
        default:
            return 4;
        }
    }();
    // 4000 claimed bytes of 16-bit stereo are 1000 frames of 4 bytes; with 900 read, 100 are
    // missing. An input longer than its claim gives 0.
    const uint64_t nClaimed = m_Stream.ClaimedDataBytes() / static_cast<uint64_t>(nFrameBytes);
    return nClaimed > m_nFramesRead ? nClaimed - m_nFramesRead : 0;
}
