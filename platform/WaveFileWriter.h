// Mono 16-bit PCM WAV files written as their samples come: the receiver's recordings of
// what it hears and the beacon generator's test recordings. Samples go through a buffer of
// fixed size, so nothing is allocated once the file is open, whatever its length.
//
// The header says the length given at the start (what a pipe keeps: standard output cannot
// be rewound). A regular file's header is finished with its true length at the end; one
// whose length was not known is brought up to date each time the buffer is written, so that
// a recording cut short by a crash still has a header that covers nearly all of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CWaveFileWriter
{
public:
    // What a RIFF size field can count: 36 bytes of header and the data.
    static constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 2;

    CWaveFileWriter() = default;
    ~CWaveFileWriter(); // finishes a file still open; its errors go unsaid
    CWaveFileWriter(const CWaveFileWriter&) = delete;
    CWaveFileWriter& operator=(const CWaveFileWriter&) = delete;

    // Creates path ("-": standard output) and writes the header. nAnnouncedFrames: the
    // length the header gives until the end, 0 when not known. bReplace false refuses a
    // file that exists (EEXIST). False with the reason ("cannot create 'x': ...").
    bool Open(const std::string& path, int nRate, uint64_t nAnnouncedFrames, bool bReplace,
              std::string* pError);
    bool IsOpen() const { return m_nFd >= 0; }

    // Appends samples. False once writing has failed or the file is full (kMaxFrames);
    // Finish then says why. Values on the 16-bit scale are rounded and held within it.
    bool Write(const int16_t* pSamples, size_t nCount);
    bool Write(const double* pSamples, size_t nCount);

    // Writes what is buffered, finishes a regular file's header and closes. False with the
    // reason when anything failed; bRemoveOnFailure then removes a regular file, since a
    // device such as /dev/full must stay.
    bool Finish(std::string* pError, bool bRemoveOnFailure = false);

    uint64_t Frames() const { return m_nFrames; }
    const std::string& Path() const { return m_Path; }

private:
    bool Flush();
    void Fail(int nError, const char* pszWhy = nullptr);
    bool PatchHeader();

    std::string m_Path;
    int m_nFd = -1;
    bool m_bRegular = false;
    bool m_bLengthKnown = false;
    uint64_t m_nFrames = 0;
    int m_nError = 0;               // errno of the first failure, 0 while all is well
    const char* m_pszWhy = nullptr; // a failure of our own, in words
    std::vector<unsigned char> m_Buffer;
    size_t m_nBuffered = 0;
};
