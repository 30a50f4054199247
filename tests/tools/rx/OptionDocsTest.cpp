// quadrel-rx's options are the same in its --help, its manual page and the README.
#include "OptionDocs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// Runs the program through the shell and gathers its standard output only. The single quotes let
// the path hold spaces, but it must hold no single quote itself. When popen fails the result is
// empty, which the caller's size check turns into a failure.
std::string HelpOf(const char* pszProgram)
{
    std::string help;
    if (std::FILE* pOut = ::popen(("'" + std::string(pszProgram) + "' --help").c_str(), "r"))
    {
        char buffer[4096];
        for (size_t nGot; (nGot = std::fread(buffer, 1, sizeof buffer, pOut)) > 0;)
            help.append(buffer, nGot);
        ::pclose(pOut);
    }
    return help;
}

TEST(OptionDocs, HelpManPageAndReadmeListTheSameOptionsOfQuadrelRx)
{
    const std::set<std::string> help = HelpOptions(HelpOf(QUADREL_RX));
    // Three empty sets would compare equal, so enough options must be found first.
    ASSERT_GT(help.size(), 20u);
    EXPECT_TRUE(help.count("--json") && help.count("--record") && help.count("--version"));
    EXPECT_EQ(ManPageOptions(TextOfFile(PROJECT_SOURCE_DIR "/packaging/man/quadrel-rx.1")), help);
    EXPECT_EQ(ReadmeTableOptions(TextOfFile(PROJECT_SOURCE_DIR "/README.md"), "quadrel-rx options"),
              help);
}

} // namespace
