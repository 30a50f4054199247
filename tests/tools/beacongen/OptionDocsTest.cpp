// quadrel-beacon's options are the same in its --help, its manual page and the README.
#include "OptionDocs.h"
#include "BeaconOptions.h"

#include <gtest/gtest.h>

namespace
{

TEST(OptionDocs, HelpManPageAndReadmeListTheSameOptionsOfQuadrelBeacon)
{
    const std::set<std::string> help = HelpOptions(BeaconUsageText());
    ASSERT_GT(help.size(), 20u);
    EXPECT_TRUE(help.count("--tx-filter") && help.count("-h") && help.count("--version"));
    EXPECT_EQ(ManPageOptions(TextOfFile(PROJECT_SOURCE_DIR "/packaging/man/quadrel-beacon.1")),
              help);
    EXPECT_EQ(
        ReadmeTableOptions(TextOfFile(PROJECT_SOURCE_DIR "/README.md"), "quadrel-beacon options"),
        help);
}

} // namespace
