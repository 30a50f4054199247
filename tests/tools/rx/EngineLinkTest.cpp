// quadrel-rx holds the engine once: it receives through libquadrel.so's exports and links
// none of the engine's internals, which would be a second engine with globals of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// The lines a command prints.
std::vector<std::string> Output(const std::string& command)
{
    std::vector<std::string> lines;
    std::FILE* pPipe = ::popen(command.c_str(), "r");
    if (!pPipe)
        return lines;
    char line[4096];
    while (std::fgets(line, sizeof(line), pPipe))
        lines.emplace_back(line);
    EXPECT_EQ(::pclose(pPipe), 0) << command;
    return lines;
}

TEST(EngineLink, TheReceiverHoldsNoCopyOfTheEnginesInternals)
{
    const std::vector<std::string> needed = Output("readelf -d '" QUADREL_RX "'");
    bool bLibrary = false;
    for (const std::string& line : needed)
        bLibrary = bLibrary || (line.find("(NEEDED)") != std::string::npos &&
                                line.find("[libquadrel.so.") != std::string::npos);
    EXPECT_TRUE(bLibrary) << "quadrel-rx does not load libquadrel.so";

    const std::vector<std::string> symbols = Output("nm -C --defined-only '" QUADREL_RX "'");
    ASSERT_FALSE(symbols.empty());
    for (const char* pszClass :
         {"CDemodulator::", "CBeaconTracker::", "CCodedFrameReceiver::", "CSpectrum::",
          "CLookBack::", "CStandaloneReceiver::", "CReceiveThread::"})
        for (const std::string& line : symbols)
            EXPECT_EQ(line.find(pszClass), std::string::npos) << line;
}

} // namespace
