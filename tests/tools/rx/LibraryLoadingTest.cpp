// The headless receiver loads libsndfile and libsoxr only for recordings that need them:
// a 16-bit mono WAV is read as it lies, and at 8000 samples/s needs no conversion. Hamlib
// waits for a radio to reach (its use is tested with rigctld).
#include "ChildProcess.h"
#include "EventWait.h"
#include "HeadlessReceiverFixture.h"
#include "SoundFileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

bool Maps(const CChildProcess& child, const std::string& library)
{
    std::ifstream maps("/proc/" + std::to_string(child.Pid()) + "/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

TEST_F(HeadlessReceiver, LibrariesAreLoadedOnlyForRecordingsThatNeedThem)
{
    const CEventWait wait;
    const std::vector<BlockData> sent = RandomBlocks(1, 60);
    struct SCase
    {
        const char* pName;
        int nRate;
        int nFormat;
        bool bSndfile;
        bool bSoxr;
    };
    const SCase cases[] = {
        {"plain8k.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, false},
        {"plain48k.wav", 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, false, true},
        {"float8k.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, true, false},
        {"in.flac", 48000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        ASSERT_EQ(WriteSoundFile((m_dir / c.pName).string(), Beacon(sent, c.nRate), c.nRate, 1,
                                 c.nFormat),
                  "");
        // Through a pipe, all but the recording's last bytes: the receiver waits for them
        // after the block, and its mappings can be looked at meanwhile.
        CChildProcess rx(QUADREL_RX, {"--json", "-"}, m_dir.Path(), true);
        const std::string bytes = ReadFile(m_dir / c.pName);
        const size_t nHeld = 4096;
        ASSERT_TRUE(rx.WriteStdin(bytes.data(), bytes.size() - nHeld));
        ASSERT_TRUE(wait.Until([&] { return rx.Out().find("crc_ok") != std::string::npos; }))
            << rx.Err();
        ASSERT_FALSE(rx.HasEnded()) << rx.Err();
        EXPECT_TRUE(Maps(rx, "libquadrel")); // the mappings are there to be read
        EXPECT_EQ(Maps(rx, "libsndfile"), c.bSndfile);
        EXPECT_EQ(Maps(rx, "libsoxr"), c.bSoxr);
        EXPECT_FALSE(Maps(rx, "libhamlib"));
        ASSERT_TRUE(rx.WriteStdin(bytes.data() + bytes.size() - nHeld, nHeld));
        rx.CloseStdin();
        EXPECT_EQ(rx.WaitUntil(wait.Deadline()), 0) << rx.Err();
        EXPECT_EQ(JsonBlocks(rx.Out()), Hexes(sent)) << rx.Err();
    }
}

} // namespace
