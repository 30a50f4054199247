/*
 * Walks the chunks of a RIFF file through one stdio handle whose position is shared by the calls.
 * Opening measures the file, and that size bounds every header search. A descent leaves the
 * position at the chunk's data, ready for reading, and ascending moves it past the chunk to the
 * next sibling. Chunk records hold absolute offsets, so a parent can be searched again wherever
 * the position stands.
 */
#include "RiffReader.h"

namespace
{

const uint32_t kRiff = MakeFourCC('R', 'I', 'F', 'F');
const uint32_t kList = MakeFourCC('L', 'I', 'S', 'T');

uint32_t LittleEndian32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

bool CRiffReader::Open(const char* pszPath)
{
    Close();
    m_pFile = std::fopen(pszPath, "rb");
    if (!m_pFile)
        return false;
    if (std::fseek(m_pFile, 0, SEEK_END) != 0 || (m_nFileSize = std::ftell(m_pFile)) < 0 ||
        std::fseek(m_pFile, 0, SEEK_SET) != 0)
    {
        Close();
        return false;
    }
    return true;
}

void CRiffReader::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nFileSize = 0;
}

bool CRiffReader::ReadHeader(SRiffChunk* pChunk, long nEnd)
{
    const long nStart = std::ftell(m_pFile);
    if (nStart < 0 || nStart + 8 > nEnd)
        return false;
    unsigned char header[8];
    if (std::fread(header, 1, 8, m_pFile) != 8)
        return false;
    pChunk->nId = LittleEndian32(header);
    pChunk->nSize = LittleEndian32(header + 4);
    pChunk->nFormType = 0;
    pChunk->nDataOffset = nStart + 8;
    // The form type counts towards nSize, so a size below 4 cannot hold it. A non-zero nFormType
    // later tells DescendChunk and Ascend to take these 4 bytes off nDataOffset again.
    if (pChunk->nId == kRiff || pChunk->nId == kList)
    {
        unsigned char form[4];
        if (pChunk->nSize < 4 || std::fread(form, 1, 4, m_pFile) != 4)
            return false;
        pChunk->nFormType = LittleEndian32(form);
        pChunk->nDataOffset += 4;
    }
    return true;
}

bool CRiffReader::DescendRiff(uint32_t nFormType, SRiffChunk* pChunk)
{
    if (!m_pFile || std::fseek(m_pFile, 0, SEEK_SET) != 0)
        return false;
    // Filled locally so that the caller's record stays untouched on failure.
    SRiffChunk chunk;
    if (!ReadHeader(&chunk, m_nFileSize) || chunk.nId != kRiff || chunk.nFormType != nFormType)
        return false;
    *pChunk = chunk;
    return true;
}

// Searches from the parent's first child, not from the current position, so with duplicate ids it
// finds the first one each time.
bool CRiffReader::DescendChunk(uint32_t nId, const SRiffChunk& parent, SRiffChunk* pChunk)
{
    if (!m_pFile)
        return false;
    // A parent that claims more than the file holds is searched up to the file's end.
    const long nParentEnd = parent.nDataOffset - (parent.nFormType ? 4 : 0) + long(parent.nSize);
    // A RIFF chunk of size 36 at offset 0 has nDataOffset 12 and ends at 12 - 4 + 36 = 44.
    const long nEnd = nParentEnd < m_nFileSize ? nParentEnd : m_nFileSize;
    long nPos = parent.nDataOffset;
    while (nPos + 8 <= nEnd)
    {
        if (std::fseek(m_pFile, nPos, SEEK_SET) != 0)
            return false;
        SRiffChunk chunk;
        if (!ReadHeader(&chunk, nEnd))
            return false;
        if (chunk.nId == nId)
        {
            if (std::fseek(m_pFile, chunk.nDataOffset, SEEK_SET) != 0)
                return false;
            *pChunk = chunk;
            return true;
        }
        // Odd-sized data is followed by a pad byte: a chunk at 12 with size 5 puts the next at 12
        // + 8 + 5 + 1 = 26.
        const long nNext = nPos + 8 + long(chunk.nSize) + long(chunk.nSize & 1u);
        if (nNext <= nPos)
            return false;
        nPos = nNext;
    }
    return false;
}

bool CRiffReader::Ascend(const SRiffChunk& chunk)
{
    if (!m_pFile)
        return false;
    const long nDataStart = chunk.nDataOffset - (chunk.nFormType ? 4 : 0);
    const long nNext = nDataStart + long(chunk.nSize) + long(chunk.nSize & 1u);
    return std::fseek(m_pFile, nNext, SEEK_SET) == 0;
}

// Knows no chunk bounds, so the caller must limit nBytes by the chunk's nSize. A short count, or
// 0, means the file ended; -1 is an error.
long CRiffReader::Read(void* pDst, long nBytes)
{
    if (!m_pFile || nBytes < 0)
        return -1;
    const size_t nRead = std::fread(pDst, 1, static_cast<size_t>(nBytes), m_pFile);
    if (nRead < static_cast<size_t>(nBytes) && std::ferror(m_pFile))
        return -1;
    return static_cast<long>(nRead);
}
