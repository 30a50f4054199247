// Text renderings of a telemetry block for the document's tabs. Every block byte becomes
// one 8-bit character whatever its value (zero bytes stay in the string; the text panel
// shows them as Latin-1 and stops at the first zero), and lines end with a bare line feed.
#pragma once

#include "BeaconFormat.h"

#include <string>
#include <string_view>

namespace BlockText
{

// Each header is 66 characters, ending with an empty line.
inline constexpr std::string_view kMainStatusHeader =
    "+=+=+=+=+=+=+=+=+=+=  M A I N    S T A T U S  +=+=+=+=+=+=+=+=+=\n\n";
inline constexpr std::string_view kEventStatusHeader =
    "+=+=+=+=+=+=+=+=+=+  E V E N T    S T A T U S  +=+=+=+=+=+=+=+=+\n\n";
inline constexpr std::string_view kNavigationHeader =
    "+=+=+=+=+=+=+=+=+=+=  N A V I G A T I O N   +=+=+=+=+=+=+=+=+=+=\n\n";
inline constexpr std::string_view kTemperatureHeader =
    "+=+=+=+=+=++=+=+=  T E M P E R A T U R E S  +=+=+=+=+=+=+=+=+=+=\n\n";
inline constexpr std::string_view kPowerHeader =
    "+=+=+=+=+=++=+=+=+=+=+=+  P O W E R  +=+=+=+=+=+=+=+=+=+=+=+=+=+\n\n";

// Data bytes shown and logged per block (the two CRC bytes that follow are not).
inline constexpr int kDataBytes = BeaconFormat::kBlockDataBytes;
// Leading bytes of a status block shown as text.
inline constexpr int kStatusTextBytes = 256;
inline constexpr int kLineBytes = 64;

// The Raw Data tab: a column header, then 32 lines "OOO-[XX]..[XX]  [XX]..[XX]" of 16 data
// bytes each, every line introduced by its line feed.
std::string HexDump(const unsigned char* pBlock);
// The same layout for any nBytes bytes (a coded frame's 256: 16 lines).
std::string HexDump(const unsigned char* pBytes, int nBytes);

// nBytes bytes as characters with a line feed after every 64th.
std::string LinedText(const unsigned char* pBytes, int nBytes);

// The spacecraft clock of a status block as "\nAMSAT Day = ... MA = ...\n".
std::string StatusTimeLine(const unsigned char* pBlock);

// header, the first 256 bytes of the block in four lines, then the time line.
std::string StatusText(const unsigned char* pBlock, std::string_view header);

} // namespace BlockText
