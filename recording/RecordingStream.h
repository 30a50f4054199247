// The bytes of a recording as libsndfile reads them, from a file or from a pipe. Its
// first bytes are held in memory, so that the container can be recognised before anyone
// reads, and so that libsndfile, which goes back to the start after recognising the format,
// can do so on a pipe too. A WAV header whose data chunk claims 0 bytes while audio follows
// (a recorder that crashed) is read as reaching to the end of the stream.
#pragma once

#include "RecordingSignature.h"

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// Where the samples of a plain 16-bit PCM WAV recording lie.
struct SPcm16Layout
{
    int64_t nRate = 0; // as the header says: up to 4294967295
    int nChannels = 0;
    int64_t nDataStart = 0;  // the first byte of the data chunk's samples
    uint64_t nDataBytes = 0; // as its header says (to the end of the stream when it said 0)
};

class CRecordingStream
{
public:
    CRecordingStream() = default;
    ~CRecordingStream();
    CRecordingStream(const CRecordingStream&) = delete;
    CRecordingStream& operator=(const CRecordingStream&) = delete;

    // nStopFd turns readable when waiting for input should end (a stop was requested): a
    // pipe or a terminal is then read only once it has bytes to give. Set before Open.
    void SetStopDescriptor(int nStopFd) { m_nStopFd = nStopFd; }

    // Takes nFd (closed at the end when bOwned) and reads its first bytes. False with the
    // reason in *pError when even that fails.
    bool Open(int nFd, bool bOwned, std::string* pError);

    // What the first bytes say the stream holds (RecordingSignature.h).
    ESignature Signature() const;

    // A regular file: libsndfile may read it in any order, MPEG audio included.
    bool IsSeekable() const { return m_bSeekable; }
    int64_t FileLength() const { return m_nLength; } // of a regular file

    // A stop ended the wait for input: what had come is all there is.
    bool WasStopped() const { return m_bInterrupted; }

    // The WAV header's data chunk said 0 bytes and was read as reaching to the end.
    bool HadEmptyDataSize() const { return m_bEmptyDataSize; }

    // Bytes the WAV header's data chunk claims; 0 when unknown or not a WAV file.
    uint64_t ClaimedDataBytes() const { return m_nClaimedDataBytes; }

    // A RIFF WAVE recording of 16-bit PCM (WAVE_FORMAT_PCM), with its data chunk in the
    // first bytes: where its samples lie. False for any other stream.
    bool PlainPcm16(SPcm16Layout* pLayout) const;

    // Where ReadRaw reads next; on a pipe only forwards from what has been read.
    void SetRawPosition(int64_t nPosition);

    // The calls through which libsndfile reads this stream (sf_open_virtual, user data this).
    static SF_VIRTUAL_IO& VirtualIo();

    // While libsndfile reads the header it may look past the audio for more chunks; on a
    // pipe that would swallow the audio, so there the stream seems to end instead.
    void SetOpening(bool bOpening) { m_bOpening = bOpening; }

    // Raw reading in order, from the first byte: up to nBytes, 0 at the end (or once a stop
    // ended a wait), -1 on error.
    long ReadRaw(void* pDst, long nBytes);

private:
    void InspectWavHeader();
    long ReadAt(int64_t nPos, void* pDst, long nBytes);
    ssize_t ReadFd(void* pDst, size_t nBytes);

    static sf_count_t GetLength(void* pUser);
    static sf_count_t Seek(sf_count_t nOffset, int nWhence, void* pUser);
    static sf_count_t Read(void* pDst, sf_count_t nBytes, void* pUser);
    static sf_count_t Tell(void* pUser);

    int m_nFd = -1;
    int m_nStopFd = -1;
    bool m_bOwned = false;
    bool m_bSeekable = false;
    int64_t m_nLength = 0;               // of a file; a pipe's is not known
    std::vector<unsigned char> m_Prefix; // the first bytes, header patched
    int64_t m_nPosition = 0;             // where libsndfile or ReadRaw reads next
    int64_t m_nConsumed = 0;             // bytes taken from a pipe so far
    bool m_bOpening = false;
    bool m_bInterrupted = false;
    bool m_bEmptyDataSize = false;
    uint64_t m_nClaimedDataBytes = 0;
    bool m_bPcm16 = false;
    SPcm16Layout m_Pcm16;
};
