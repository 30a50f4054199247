// Writes the fuzzer's seed corpus: small WAV files of the shapes the reader meets, good
// and broken. Usage: make_seed_corpus DIRECTORY
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Low byte first, as RIFF stores its numbers, whatever the host's own order: 8000 (0x1F40) goes
// out as 40 1F.
void Put16(Bytes& b, uint16_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}

void Put32(Bytes& b, uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        b.push_back((v >> (8 * n)) & 0xFF);
}

void PutId(Bytes& b, const char* id)
{
    b.insert(b.end(), id, id + 4);
}

// A non-zero nClaimed goes into the size field in place of the real length, while the data stay as
// they are: "truncated" claims 100000 bytes over 80.
Bytes Chunk(const char* id, const Bytes& data, uint32_t nClaimed = 0)
{
    Bytes b;
    PutId(b, id);
    Put32(b, nClaimed ? nClaimed : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The pad byte keeps the next chunk on an even offset and is not counted in the size field:
    // the 5-byte LIST claims 5 and takes 6.
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

// nExtra counts the extension's own 2-byte length field, so it must be 0 or at least 2: 22 writes
// the length 20 and 20 zeros, 38 bytes in all.
Bytes Format(uint16_t nTag, uint16_t nChannels, uint32_t nRate, uint16_t nBits, size_t nExtra = 0)
{
    Bytes b;
    Put16(b, nTag);
    Put16(b, nChannels);
    Put32(b, nRate);
    Put32(b, nRate * nChannels * nBits / 8);
    Put16(b, static_cast<uint16_t>(nChannels * nBits / 8));
    Put16(b, nBits);
    if (nExtra)
    {
        Put16(b, static_cast<uint16_t>(nExtra - 2));
        b.resize(b.size() + nExtra - 2, 0);
    }
    return b;
}

// Two bytes per sample whatever the format chunk says. The values look like noise but are fixed,
// so each run writes the same corpus.
Bytes Samples(size_t nCount)
{
    Bytes b;
    for (size_t n = 0; n < nCount; ++n)
        Put16(b, static_cast<uint16_t>((n * 2654435761u) >> 16));
    return b;
}

// The outer size counts the form and the chunks but not the 8 bytes before them: "no-data" has 4 +
// 24 = 28.
Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE")
{
    Bytes body;
    PutId(body, form);
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seed_corpus DIRECTORY\n");
        return 2;
    }
    const Bytes fmt = Chunk("fmt ", Format(1, 1, 8000, 16));
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"mono16", Riff({fmt, Chunk("data", Samples(3000))})},
        {"two-passes", Riff({fmt, Chunk("data", Samples(4096))})},
        {"data-first", Riff({Chunk("data", Samples(100)), fmt})},
        {"list-odd",
         Riff({Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'}), fmt, Chunk("data", Samples(50))})},
        {"extended-fmt",
         Riff({Chunk("fmt ", Format(1, 1, 8000, 16, 22)), Chunk("data", Samples(64))})},
        {"stereo8", Riff({Chunk("fmt ", Format(1, 2, 22050, 8)), Chunk("data", Samples(64))})},
        {"float", Riff({Chunk("fmt ", Format(3, 1, 8000, 32)), Chunk("data", Samples(64))})},
        {"short-fmt", Riff({Chunk("fmt ", Bytes{1, 0, 1, 0}), Chunk("data", Samples(8))})},
        {"truncated", Riff({fmt, Chunk("data", Samples(40), 100000)})},
        {"empty-data", Riff({fmt, Chunk("data", {})})},
        {"no-data", Riff({fmt})},
        {"not-wave", Riff({fmt}, "AVI ")},
    };
    for (const auto& [name, bytes] : seeds)
    {
        const std::string path = std::string(argv[1]) + "/" + name + ".wav";
        std::FILE* pFile = std::fopen(path.c_str(), "wb");
        // Closing is part of the check because buffered bytes may reach the disk only then.
        if (!pFile || std::fwrite(bytes.data(), 1, bytes.size(), pFile) != bytes.size() ||
            std::fclose(pFile) != 0)
        {
            std::fprintf(stderr, "make_seed_corpus: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
