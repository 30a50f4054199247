// The library tells one version everywhere: the version header's macros, fnGetDLLVersion
// (hundredths), the library's file name and its soname all come from the project's one
// version.
#include "quadrel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

// The library's soname as readelf reads it from its dynamic section.
std::string SharedObjectName(const std::string& library)
{
    const std::string command = "readelf -d '" + library + "'";
    std::FILE* pPipe = ::popen(command.c_str(), "r");
    if (!pPipe)
        return {};
    std::string name;
    char line[1024];
    while (std::fgets(line, sizeof(line), pPipe))
    {
        const std::string text(line);
        const size_t nOpen = text.find("Library soname: [");
        if (nOpen != std::string::npos)
            name = text.substr(nOpen + 17, text.find(']', nOpen) - nOpen - 17);
    }
    EXPECT_EQ(::pclose(pPipe), 0) << command;
    return name;
}

TEST(Version, IsTheProjectsVersionEverywhere)
{
    const std::string version = QUADREL_PROJECT_VERSION;
    EXPECT_EQ(std::string(QUADREL_VERSION_STRING), version);
    const std::string majorMinor =
        std::to_string(QUADREL_VERSION_MAJOR) + "." + std::to_string(QUADREL_VERSION_MINOR);
    EXPECT_EQ(version.rfind(majorMinor, 0), 0u) << version;
    EXPECT_EQ(
        version.size() == majorMinor.size() ? 0 : std::stoi(version.substr(majorMinor.size() + 1)),
        QUADREL_VERSION_PATCH);
    EXPECT_EQ(fnGetDLLVersion(), QUADREL_VERSION_MAJOR * 100 + QUADREL_VERSION_MINOR);

    const std::string library = QUADREL_LIBRARY;
    EXPECT_TRUE(library.ends_with("/libquadrel.so." + version)) << library;
    EXPECT_EQ(SharedObjectName(library), "libquadrel.so." + std::to_string(QUADREL_VERSION_MAJOR));
}

} // namespace
