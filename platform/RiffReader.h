// A small reader of RIFF files (WAV and friends): open, descend into a chunk found
// by its identifier inside a parent, read, ascend past the pad byte of odd-sized
// chunks, close. Every failure is a return value.
#pragma once

#include <cstdint>
#include <cstdio>

// Four-character code compared as a 32-bit value in file byte order.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

struct SRiffChunk
{
    uint32_t nId = 0;       // chunk identifier
    uint32_t nSize = 0;     // size of the chunk's data in bytes
    uint32_t nFormType = 0; // "RIFF" and "LIST" chunks: their form type
    long nDataOffset = 0;   // file offset of the first data byte (after the form type
                            // for RIFF and LIST chunks)
};

class CRiffReader
{
public:
    CRiffReader() = default;
    ~CRiffReader() { Close(); }
    CRiffReader(const CRiffReader&) = delete;
    CRiffReader& operator=(const CRiffReader&) = delete;

    bool Open(const char* pszPath);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

    // Finds the top-level "RIFF" chunk of the given form type and stands at its
    // first data byte after the form type.
    bool DescendRiff(uint32_t nFormType, SRiffChunk* pChunk);
    // Finds the chunk nId among the children of pParent, searching from the parent's
    // first child, and stands at its first data byte.
    bool DescendChunk(uint32_t nId, const SRiffChunk& parent, SRiffChunk* pChunk);
    // Moves past the chunk's data and its pad byte.
    bool Ascend(const SRiffChunk& chunk);

    // Reads up to nBytes; returns the count read (short at the end of the file),
    // or -1 on a read error.
    long Read(void* pDst, long nBytes);

private:
    bool ReadHeader(SRiffChunk* pChunk, long nEnd);

    std::FILE* m_pFile = nullptr;
    long m_nFileSize = 0;
};
