/*
 * Builds small RIFF files byte by byte and checks how CRiffReader finds, reads and leaves their
 * chunks. Put32 and Chunk assemble the bytes in memory, the fixture's Write stores them in a
 * temporary file, and the reader opens the path it returns. DescendRiff has to succeed first,
 * because the chunk it fills in is the parent that DescendChunk searches.
 */
#include "RiffReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Appends the low byte first, the order RIFF sizes use: 1000000 becomes 40 42 0F 00 in hex.
void Put32(std::string& s, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        s.push_back(static_cast<char>((v >> (8 * n)) & 0xFF));
}

// The size field leaves out header and pad: the 7 bytes of "INFOabc" give size 7 but take 8 + 7 +
// 1 = 16 bytes in the file.
std::string Chunk(const char* id, const std::string& data)
{
    std::string s(id, 4);
    Put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    if (data.size() & 1)
        s.push_back('\0'); // pad byte
    return s;
}

class RiffReader : public ::testing::Test
{
protected:
    std::string Write(const std::string& bytes)
    {
        // The path is the same for each call in one process, so a second Write replaces the first
        // file; the process id keeps parallel runs apart.
        m_path = ::testing::TempDir() + "riff_" + std::to_string(::getpid()) + ".bin";
        std::FILE* pFile = std::fopen(m_path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
        return m_path;
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    std::string m_path;
};

TEST_F(RiffReader, FindsChunksWhereverTheyStandAndSkipsPadBytes)
{
    // An odd-sized chunk first, so that finding the next one needs its pad byte.
    const std::string body = std::string("WAVE") + Chunk("LIST", "INFOabc") +
                             Chunk("fmt ", "0123456789ABCDEF") + Chunk("data", "xyz");
    std::string file("RIFF");
    // Counts the form type and the chunks but not these first 8 bytes: 4 + 16 + 24 + 12 = 56.
    Put32(file, static_cast<uint32_t>(body.size()));
    file += body;

    CRiffReader reader;
    ASSERT_TRUE(reader.Open(Write(file).c_str()));
    SRiffChunk riff, fmt, data, missing;
    ASSERT_TRUE(reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff));
    ASSERT_TRUE(reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, &data));
    EXPECT_EQ(data.nSize, 3u);
    char bytes[8] = {};
    EXPECT_EQ(reader.Read(bytes, 8), 4); // the file ends after the pad byte: short read
    EXPECT_EQ(std::string(bytes, 4), std::string("xyz\0", 4));

    // This chunk stands before the one just read, so the search has to start at the parent's
    // beginning, not at the current position.
    ASSERT_TRUE(reader.DescendChunk(MakeFourCC('f', 'm', 't', ' '), riff, &fmt));
    EXPECT_EQ(reader.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // Only 4 of the 16 bytes were read; Ascend must skip the other 12 to reach the next chunk's
    // id.
    EXPECT_TRUE(reader.Ascend(fmt));
    EXPECT_EQ(reader.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "data");

    EXPECT_FALSE(reader.DescendChunk(MakeFourCC('c', 'u', 'e', ' '), riff, &missing));
    EXPECT_FALSE(reader.DescendRiff(MakeFourCC('A', 'V', 'I', ' '), &riff));
}

TEST_F(RiffReader, RejectsWhatIsNotRiff)
{
    CRiffReader reader;
    EXPECT_FALSE(reader.Open("/nonexistent/file.wav"));
    SRiffChunk riff;
    EXPECT_FALSE(reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff));
    ASSERT_TRUE(reader.Open(Write("just some text, not a RIFF file").c_str()));
    EXPECT_FALSE(reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff));
    ASSERT_TRUE(reader.Open(Write("RIF").c_str()));
    EXPECT_FALSE(reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff));
}

TEST_F(RiffReader, ChunkClaimingMoreThanTheFileIsSearchedOnlyToTheEnd)
{
    std::string file("RIFF");
    Put32(file, 1000000); // far more than follows
    file += "WAVE";
    file += "fmt ";
    // The file ends after this header, at 20 bytes, so skipping the claimed size would lead far
    // beyond it.
    Put32(file, 2000000);
    CRiffReader reader;
    ASSERT_TRUE(reader.Open(Write(file).c_str()));
    SRiffChunk riff, chunk;
    ASSERT_TRUE(reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), &riff));
    EXPECT_FALSE(reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, &chunk));
}

} // namespace
