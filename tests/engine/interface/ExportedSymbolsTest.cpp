// libquadrel.so's dynamic symbol table holds exactly the functions that the public
// headers mark QUADREL_API, under their plain C names: the engine's internals and the
// standard library's template code stay inside, so hosts cannot come to depend on them,
// and nothing exported has C++ linkage, which a C, Python or Rust host could not call.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

// The function a header line declares with QUADREL_API: the line begins with the
// macro and names the function before its parameter list. Empty for other lines.
std::string DeclaredName(const std::string& line)
{
    const size_t nStart = line.find_first_not_of(" \t");
    if (nStart == std::string::npos || line.compare(nStart, 12, "QUADREL_API ") != 0)
        return {};
    size_t nEnd = line.find('(', nStart);
    if (nEnd == std::string::npos)
        return {};
    while (nEnd > nStart && line[nEnd - 1] == ' ')
        --nEnd;
    size_t nBegin = nEnd;
    while (nBegin > nStart &&
           (std::isalnum(static_cast<unsigned char>(line[nBegin - 1])) || line[nBegin - 1] == '_'))
        --nBegin;
    return line.substr(nBegin, nEnd - nBegin);
}

// Names of the functions that include/*.h declare with QUADREL_API.
std::set<std::string> DeclaredExports()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QUADREL_INCLUDE_DIR))
    {
        if (entry.path().extension() != ".h")
            continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (const std::string name = DeclaredName(line); !name.empty())
                names.insert(name);
    }
    return names;
}

struct SExportedSymbol
{
    char cType;
    std::string name; // as the linker sees it: a C++ function's name is mangled
};

// The library's defined dynamic symbols as nm lists them, not demangled.
std::vector<SExportedSymbol> LibrarySymbols()
{
    std::vector<SExportedSymbol> symbols;
    const std::string command = "nm -D --defined-only '" + std::string(QUADREL_LIBRARY) + "'";
    std::FILE* pPipe = ::popen(command.c_str(), "r");
    if (!pPipe)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof(line), pPipe))
    {
        // "address type name"
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const size_t nType = text.find(' ');
        if (nType == std::string::npos || nType + 3 > text.size())
            continue;
        symbols.push_back({text[nType + 1], text.substr(nType + 3)});
    }
    EXPECT_EQ(::pclose(pPipe), 0) << command;
    return symbols;
}

TEST(ExportedSymbols, AreExactlyTheFunctionsThePublicHeadersDeclare)
{
    const std::set<std::string> declared = DeclaredExports();
    // The interface every host relies on: it must not shrink unnoticed either.
    for (const char* pszName :
         {"fnStartSoundReceive",   "fnStartWaveReceive",    "fnStopReceive",
          "fnSetRXFrequency",      "fnGetRXFrequency",      "fnGetFFTData",
          "fnGetDataBlock",        "fnGetErrorString",      "fnGetDebugData",
          "fnGetSyncData",         "fnGetVectorData",       "fnGetDLLVersion",
          "fnSetFFTParams",        "fnSetRepairLevel",      "fnGetRepairedBits",
          "fnGetCodedFrame",       "fnGetBeaconTrack",      "fnCreateDecoder",
          "fnDecodePass",          "fnGetDecodedBlock",     "fnGetDecoderFrequency",
          "fnDestroyDecoder",      "RegisterMessageWindow", "UnregisterMessageWindow",
          "PostMessageA",          "PeekMessageA",          "WaitMessageA",
          "fnSetDetector",         "fnSetDecoderDetector",  "fnSetDecoderRepairLevel",
          "fnSetDecoderFrequency", "fnGetDecoderReport",    "fnFlushDecoder",
          "fnGetDecoderTrack",     "fnSetCorrelationFile", "fnSetPlaybackPace",
          "fnSetInputRecording"})
        EXPECT_TRUE(declared.count(pszName)) << pszName << " is not declared QUADREL_API";

    const std::vector<SExportedSymbol> symbols = LibrarySymbols();
    ASSERT_FALSE(symbols.empty());
    std::set<std::string> exported;
    for (const SExportedSymbol& symbol : symbols)
    {
        EXPECT_TRUE(declared.count(symbol.name) && symbol.cType == 'T')
            << "libquadrel.so exports '" << symbol.cType << " " << symbol.name
            << "', which no public header declares as a C function";
        exported.insert(symbol.name);
    }
    for (const std::string& name : declared)
        EXPECT_TRUE(exported.count(name)) << name << " is declared but not exported";
}

} // namespace
