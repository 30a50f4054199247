// quadrel-rx on complex baseband: every way I/Q comes in decodes the generator's blocks
// and gives the beacon's frequency in the band, and bad I/Q input is refused with a reason.
#include "BeaconTool.h"
#include "ChildProcess.h"
#include "EventWait.h"
#include "HeadlessReceiverFixture.h"
#include "UdpPorts.h"

#include <sndfile.h>

#include <cmath>
#include <sstream>
#include <thread>

namespace
{

// Exercises quadrel-rx on complex baseband by having the beacon generator write I/Q files into the
// scratch directory and running the receiver over them. The generator is called as a function
// within the test process, while the receiver's exit status, output and error text are what the
// tests judge. Files must exist before a run that names them, so each test generates or writes its
// inputs first. Input reaches the receiver as a named file, on standard input or as UDP datagrams,
// and decoded blocks and track lines are read back from its JSON output.
class IqInput : public HeadlessReceiver
{
protected:
    // quadrel-beacon with args, run in the scratch directory: its exit status.
    int Generate(const std::string& args)
    {
        // Words are split at white space, so no argument can contain any. A leading "DIR/" is
        // swapped for the scratch directory: "DIR/iq.wav" becomes iq.wav inside m_dir.
        std::vector<std::string> words;
        std::istringstream in(args);
        for (std::string word; in >> word;)
            words.push_back(word.rfind("DIR/", 0) == 0 ? (m_dir / word.substr(4)).string() : word);
        // What the generator prints is dropped here, so a failure shows only in the returned
        // status.
        std::ostringstream out, err;
        return RunBeaconTool(words, out, err);
    }

    std::string Path(const char* pName) const { return (m_dir / pName).string(); }

    void Write(const char* pName, const std::string& bytes)
    {
        std::ofstream(m_dir / pName, std::ios::binary) << bytes;
    }
};

// The value of key in a JSON line, as a number.
double JsonNumber(const std::string& line, const std::string& key)
{
    // The quotes and colon in the search keep a longer key that ends in the same letters from
    // matching. They are also the 3 added to the key's length to reach the value. A missing key
    // gives NAN, which fails any EXPECT_NEAR rather than passing as 0.
    const size_t nAt = line.find("\"" + key + "\":");
    return nAt == std::string::npos ? NAN : std::atof(line.c_str() + nAt + key.size() + 3);
}

// A 2-channel FLAC copy of a 16-bit WAV file.
bool WriteFlac(const std::string& wav, const std::string& flac)
{
    SF_INFO in = {};
    SNDFILE* pIn = sf_open(wav.c_str(), SFM_READ, &in);
    if (!pIn)
        return false;
    // Copying the input's description carries over the rate and channel count; only the format
    // changes.
    SF_INFO out = in;
    out.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* pOut = sf_open(flac.c_str(), SFM_WRITE, &out);
    // Room for 4096 frames of two channels, since sf_readf_short counts frames and not single
    // values. The input must therefore have no more than two channels.
    std::vector<short> frames(2 * 4096);
    for (sf_count_t n; pOut && (n = sf_readf_short(pIn, frames.data(), 4096)) > 0;)
        sf_writef_short(pOut, frames.data(), n);
    sf_close(pIn);
    // Closing can still write encoded data, so its result counts towards success. Testing pOut
    // first keeps a null handle out of sf_close.
    return pOut && sf_close(pOut) == 0;
}

} // namespace

TEST_F(IqInput, EveryKindOfInputDecodesAndGivesTheBandFrequency)
{
    const std::string signal = "--iq --rate 48000 --ebn0 16 --blocks 2 --freq -12345.5";
    ASSERT_EQ(Generate(signal + " DIR/iq.wav"), 0);
    ASSERT_TRUE(WriteFlac(Path("iq.wav"), Path("iq.flac")));
    ASSERT_EQ(Generate(signal + " --format cu8 DIR/iq.cu8"), 0);
    ASSERT_EQ(Generate(signal + " --format cf32 --center-freq 435000000 DIR/iq.sigmf-meta"), 0);
    // With a centre frequency the expected value is absolute: 145900000 - 12345.5 = 145887654.5.
    // For SigMF the centre comes from the metadata: 435000000 - 12345.5 = 434987654.5, which is
    // 4.5 Hz above the given beacon frequency.
    const struct
    {
        const char* pArgs;
        const char* pStdin;
        double dExpectedHz; // of the last locked second
        double dLoErrorHz;  // NaN: none given
    } cases[] = {
        {"--iq iq.wav", "", -12345.5, NAN},
        {"--iq iq.flac", "", -12345.5, NAN},
        {"--iq --format cu8 --rate 48000 -", "iq.cu8", -12345.5, NAN},
        {"--iq --format cu8 --rate 48000 --center-freq 145900000 iq.cu8", "", 145887654.5, NAN},
        {"iq.sigmf-meta --beacon-freq 434987650", "", 434987654.5, 4.5},
    };
    for (const auto& c : cases)
    {
        const SRunResult run =
            Run(std::string("--json --track ") + c.pArgs, c.pStdin[0] ? Path(c.pStdin) : "");
        EXPECT_EQ(run.nExit, 0) << c.pArgs << "\n" << run.err;
        EXPECT_EQ(JsonBlocks(run.out).size(), 2u) << c.pArgs;
        EXPECT_EQ(Count(run.out, "\"crc_ok\":true"), 2u) << c.pArgs;
        std::string last;
        // Each match overwrites the one before, leaving the final locked track line, so earlier
        // estimates are not judged.
        for (const std::string& line : Lines(run.out))
            if (line.find("\"kind\":\"track\"") != std::string::npos &&
                line.find("\"locked\":true") != std::string::npos)
                last = line;
        ASSERT_FALSE(last.empty()) << c.pArgs;
        EXPECT_NEAR(JsonNumber(last, "frequency_hz"), c.dExpectedHz, 0.1) << c.pArgs;
        // NaN compares unequal even to itself, hence isnan to pick the cases where the key must be
        // absent.
        if (std::isnan(c.dLoErrorHz))
            EXPECT_EQ(last.find("lo_error_hz"), std::string::npos) << c.pArgs;
        else
            EXPECT_NEAR(JsonNumber(last, "lo_error_hz"), c.dLoErrorHz, 0.1) << c.pArgs;
        EXPECT_EQ(last.find("lock_to_hz"), std::string::npos) << c.pArgs;
    }
}

TEST_F(IqInput, BadInputIsRefusedWithItsReason)
{
    ASSERT_EQ(Generate("--blocks 0 DIR/mono.wav"), 0);
    // A cs16 sample takes 4 bytes, so these 4003 bytes are 1000 samples and the 3 left over that
    // the expected message names.
    Write("odd.cs16", std::string(4 * 1000 + 3, '\0'));
    const std::string meta = R"({"global":{"core:datatype":"%T","core:sample_rate":%R},)"
                             R"("captures":[{"core:sample_start":0}]})";
    // Writes a metadata file and, unless nBytes is 0, its data file of zeros. The rate is inserted
    // unquoted, so it must be valid as a JSON number.
    auto sigmf = [&](const char* pName, const char* pType, const char* pRate, size_t nBytes)
    {
        std::string text = meta;
        text.replace(text.find("%T"), 2, pType);
        text.replace(text.find("%R"), 2, pRate);
        Write((std::string(pName) + ".sigmf-meta").c_str(), text);
        if (nBytes > 0)
            Write((std::string(pName) + ".sigmf-data").c_str(), std::string(nBytes, '\0'));
    };
    // Each set has one defect: 402 bytes leave half a ci16 sample, while 400 and 800 bytes are
    // whole samples, so only the type or the rate can be refused. "lost" gets no data file.
    sigmf("short", "ci16_le", "48000", 4 * 100 + 2);
    sigmf("kind", "ri16_le", "48000", 400);
    sigmf("fast", "cf32_le", "5e6", 800);
    sigmf("lost", "cu8", "48000", 0);
    Write("broken.sigmf-meta", "{\"global\": ");
    Write("broken.sigmf-data", "");
    // Status 2 goes with options that are wrong in themselves, 1 with input that fails once it is
    // examined. The file x is never created, so those refusals must come before any attempt to
    // open it.
    const struct
    {
        const char* pArgs;
        int nExit;
        const char* pReason;
    } cases[] = {
        {"--iq --format cs16 --rate 48000 odd.cs16", 1, "ends within a sample: 3 bytes"},
        {"--iq --format cu8 --rate 2400001 x", 2, "--rate takes"},
        {"--iq --format s8 --rate 48000 x", 2, "--format takes"},
        {"--iq --format f32 --rate 48000 x", 2, "--format takes cu8, cs16 or cf32 with --iq"},
        {"--format cu8 --rate 48000 x", 2, "give --iq"},
        {"--center-freq 1e6 mono.wav", 2, "is for I/Q input"},
        {"--iq --live", 2, "not the sound card"},
        {"--iq mono.wav", 1, "has 1 channel"},
        {"short.sigmf-meta", 1, "not whole ci16_le samples"},
        {"kind.sigmf-meta", 1, "'ri16_le' is not one of"},
        {"fast.sigmf-meta", 1, "not a whole number of samples/s from 8000 to 2400000"},
        {"lost.sigmf-meta", 1, "cannot open"},
        {"broken.sigmf-meta", 1, "not a JSON object"},
    };
    for (const auto& c : cases)
    {
        const SRunResult run = Run(c.pArgs);
        EXPECT_EQ(run.nExit, c.nExit) << c.pArgs << "\n" << run.err;
        EXPECT_NE(run.err.find(c.pReason), std::string::npos) << c.pArgs << "\n" << run.err;
        // One line of reason; the totals of what was read before a read error follow it.
        EXPECT_EQ(Count(run.err, "quadrel-rx: "), 1u) << c.pArgs << "\n" << run.err;
    }
}

TEST_F(IqInput, UdpDatagramsOfIqDecodeAndAStopKeepsTheBlockHeldBack)
{
    ASSERT_EQ(Generate("--iq --rate 48000 --ebn0 16 --blocks 1 --freq 9000 --format cs16 "
                       "DIR/iq.cs16"),
              0);
    const std::string bytes = ReadFile(Path("iq.cs16"));
    const CEventWait wait;
    const int nPort = FreeUdpPorts(1).at(0);
    CChildProcess rx(QUADREL_RX,
                     {"--json", "--iq", "--format", "cs16", "--rate", "48000", "--udp",
                      "127.0.0.1:" + std::to_string(nPort)},
                     m_dir.Path());
    ASSERT_TRUE(rx.Started());
    // A datagram sent before the socket is bound would be lost, so nothing is sent until the
    // receiver reports that it listens.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("Listening") != std::string::npos; }))
        << rx.Err();
    // 1024 samples a datagram, eight times faster than real time.
    const auto* pBytes = reinterpret_cast<const unsigned char*>(bytes.data());
    // 4096 bytes are 1024 whole cs16 samples, or 21333 microseconds of signal; dividing by 8 gives
    // a pause of 2666. Without pauses the socket's buffer could overflow and drop datagrams.
    for (size_t n = 0; n < bytes.size(); n += 4096)
    {
        ASSERT_TRUE(SendDatagrams("127.0.0.1", nPort, pBytes + n,
                                  {std::min<size_t>(4096, bytes.size() - n)}));
        std::this_thread::sleep_for(std::chrono::microseconds(1024 * 1000000 / 48000 / 8));
    }
    // Everything read: the end of the block is still in the second the stage holds back.
    ASSERT_TRUE(wait.Until([&] { return rx.Err().find("no datagram") != std::string::npos; }))
        << rx.Err();
    rx.Signal(SIGINT);
    EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
    // Counted only after the process has ended, so that a block printed during the stop is
    // included.
    EXPECT_EQ(Count(rx.Out(), "\"crc_ok\":true"), 1u) << rx.Err();
}
