/*
 * Supplies the blocks a transmission is made of: a fixed demonstration set, records read from a
 * file, or seeded random bytes. The demonstration blocks start zeroed and are filled with padded
 * text lines, and the two status blocks also get a binary time stamp behind the text. A file is
 * read whole into memory under a size limit and cut into records only after its length has been
 * checked, so a failure leaves the caller's vector as it was.
 */
#include "DemoBlocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr size_t kLineLength = 64;      // the receiver breaks block text every 64 bytes
constexpr size_t kMaxFileBlocks = 1000; // as many as --blocks sends at most
// A record of the raw log layout: one block's data bytes.
constexpr size_t kRecordBytes = BeaconFormat::kBlockDataBytes;

// Writes text lines of 64 columns from the start of the block, each padded with spaces.
// The rest of the block keeps its zeros.
void PutLines(BlockData& block, std::initializer_list<std::string_view> lines)
{
    size_t nOffset = 0;
    for (std::string_view line : lines)
    {
        // Lines that no longer fit are dropped: a 512-byte block has room for eight. A line longer
        // than 64 characters is cut, so it cannot push the next one out of its column.
        if (nOffset + kLineLength > block.size())
            break;
        const size_t nLength = std::min(line.size(), kLineLength);
        std::copy_n(line.begin(), nLength, block.begin() + nOffset);
        std::fill_n(block.begin() + nOffset + nLength, kLineLength - nLength, ' ');
        nOffset += kLineLength;
    }
}

// The status blocks fill this by position, so the order of the fields must match their
// initialisers: {9131, 14, 27, 53, 40, 1873, 172} is day 9131, 14:27:53.40, orbit 1873, mean
// anomaly 172.
struct SStatusTime
{
    int nDay; // AMSAT day
    int nHours;
    int nMinutes;
    int nSeconds;
    int nHundredths;
    int nOrbit;
    int nMeanAnomaly; // in 256ths of an orbit
};

// Day and orbit are little-endian 16-bit words; the time runs from hundredths up to hours.
void PutStatusTime(BlockData& block, const SStatusTime& time)
{
    // Offsets 421 to 429 lie well behind the four text lines, which end at byte 255, so text and
    // time do not overlap. Orbit 1873 is 0x0751 and is stored as 0x51, 0x07; day 9131 is 0x23AB
    // and is stored as 0xAB, 0x23.
    block[421] = static_cast<unsigned char>(time.nMeanAnomaly);
    block[422] = static_cast<unsigned char>(time.nOrbit & 0xFF);
    block[423] = static_cast<unsigned char>((time.nOrbit >> 8) & 0xFF);
    block[424] = static_cast<unsigned char>(time.nHundredths);
    block[425] = static_cast<unsigned char>(time.nSeconds);
    block[426] = static_cast<unsigned char>(time.nMinutes);
    block[427] = static_cast<unsigned char>(time.nHours);
    block[428] = static_cast<unsigned char>(time.nDay & 0xFF);
    block[429] = static_cast<unsigned char>((time.nDay >> 8) & 0xFF);
}

BlockData MainStatusBlock()
{
    BlockData block{};
    PutLines(block, {
                        "A MAIN STATUS   BEACON 400 BIT/S PSK   MODE: NORMAL OPERATIONS",
                        "RX: U-BAND ON   TX: S-BAND ON   TX POWER: 12.5 W   AGC: 3.1 V",
                        "BUS: 28.2 V  BATT: 27.9 V +1.85 A  SOLAR ARRAY: 4.21 A  CHARGE",
                        "ATT: SUN-POINTING  SPIN: 6.0 RPM  CMD COUNT: 00417  RESETS: 03",
                    });
    PutStatusTime(block, {9131, 14, 27, 53, 40, 1873, 172});
    return block;
}

BlockData EventStatusBlock()
{
    BlockData block{};
    PutLines(block, {
                        "E EVENT STATUS  EVENTS SINCE ORBIT 1872",
                        "13:52:10 PERIGEE PASSED        14:05:44 ECLIPSE EXIT",
                        "14:06:02 BATTERY CHARGE ON     14:20:31 S-BAND TX ON",
                        "14:27:59 COMMAND ACCEPTED      NO ERRORS LOGGED",
                    });
    // Stamped 14:28:05.00, which is 11.6 seconds after the main status block and later than the
    // last event in the text, so the set stays consistent. Keep these in step when changing either
    // block.
    PutStatusTime(block, {9131, 14, 28, 5, 0, 1873, 172});
    return block;
}

BlockData TextBlock(std::initializer_list<std::string_view> lines)
{
    BlockData block{};
    PutLines(block, lines);
    return block;
}

// Binary content with a byte ramp and, inside the data, the idle pattern and the sync word:
// a receiver collecting a block must not resynchronise on them.
BlockData BinaryBlock()
{
    BlockData block{};
    block[0] = 'X';
    // Starts at 1 because byte 0 holds the block's letter. The ramp then gives each byte value
    // from 1 to 255 once.
    for (size_t i = 1; i < 256; ++i)
        block[i] = static_cast<unsigned char>(i);
    using BeaconFormat::kIdleByte;
    using BeaconFormat::SyncWordByte;
    const unsigned char embedded[] = {kIdleByte,       kIdleByte,       kIdleByte,
                                      kIdleByte,       SyncWordByte(0), SyncWordByte(1),
                                      SyncWordByte(2), SyncWordByte(3)};
    // Four idle bytes followed by the four sync bytes take up 256 to 263, in the order in which a
    // receiver would look for them.
    std::copy(std::begin(embedded), std::end(embedded), block.begin() + 256);
    // A linear congruential generator fills the remaining bytes from 264 on. Its unsigned
    // arithmetic wraps modulo 2^32, and the top byte is taken because the low bits of such a
    // generator repeat after short periods. The fixed start value keeps the block the same on
    // every run.
    uint32_t nState = 0x2545F491u;
    for (size_t i = 256 + sizeof embedded; i < block.size(); ++i)
    {
        nState = nState * 1664525u + 1013904223u;
        block[i] = static_cast<unsigned char>(nState >> 24);
    }
    return block;
}

} // namespace

std::vector<BlockData> DemoBlocks()
{
    return {
        MainStatusBlock(),
        EventStatusBlock(),
        TextBlock({
            "K MAILBOX 1/4",
            "QST DE N0CALL: BEACON TEST TRANSMISSION AT 400 BIT/S PSK.",
            "RECEPTION REPORTS WITH DATE, TIME AND LOCATOR ARE WELCOME.",
            "73 ES GUD DX DE N0CALL",
        }),
        TextBlock({
            "L MAILBOX 2/4",
            "CQ CQ DE N0CALL/P, LOCATOR JO62QM, QRV ON THE U/V TRANSPONDER.",
            "SKEDS TUESDAYS AT 1900 UTC, PSE QSL VIA BUREAU.",
        }),
        TextBlock({
            "M MAILBOX 3/4",
            "TO ALL COMMAND STATIONS: KEPLERIAN ELEMENTS FOR ORBIT 1873 ARE",
            "ON THE BULLETIN BOARD. NEXT ATTITUDE CHANGE PLANNED AT MA 128.",
        }),
        TextBlock({
            "N MAILBOX 4/4",
            "THANKS TO ALL GROUND STATIONS FOR THEIR TELEMETRY REPORTS.",
            "END OF MAILBOX. 73 DE N0CALL",
        }),
        BinaryBlock(),
    };
}

bool ReadBlockFile(const std::string& path, std::vector<BlockData>* pBlocks, std::string* pError)
{
    // Stores the reason if the caller wants one and returns false, so that each error path can be
    // a single return statement.
    auto fail = [pError](const std::string& reason)
    {
        if (pError)
            *pError = reason;
        return false;
    };

    const int nFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
        return fail("cannot open '" + path + "': " + std::strerror(errno));
    struct stat info;
    // Opening a directory for reading succeeds on POSIX systems, so it is caught here to give a
    // clear message. If fstat itself fails, the read below goes ahead.
    if (::fstat(nFd, &info) == 0 && S_ISDIR(info.st_mode))
    {
        ::close(nFd);
        return fail("cannot read '" + path + "': it is a directory");
    }

    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;)
    {
        // A read may return less than the buffer holds, from a pipe for instance, so only 0 counts
        // as the end. An interrupted read is repeated.
        const ssize_t nRead = ::read(nFd, buffer, sizeof buffer);
        if (nRead < 0)
        {
            if (errno == EINTR)
                continue;
            // Saved because close may change errno before the message is put together.
            const int nError = errno;
            ::close(nFd);
            return fail("cannot read '" + path + "': " + std::strerror(nError));
        }
        if (nRead == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + nRead);
        // Checked after every read, so that an endless input stops early instead of filling
        // memory. Exactly 1000 blocks, 512000 bytes, still pass.
        if (bytes.size() > kMaxFileBlocks * kRecordBytes)
        {
            ::close(nFd);
            return fail("'" + path + "' holds more than " + std::to_string(kMaxFileBlocks) +
                        " blocks of " + std::to_string(kRecordBytes) + " bytes");
        }
    }
    ::close(nFd);

    // Needs its own test, since 0 is a multiple of 512 and would pass the next one. A file of 1300
    // bytes fails there, with 276 bytes left over.
    if (bytes.empty())
        return fail("'" + path + "' is empty: it holds no block of " +
                    std::to_string(kRecordBytes) + " bytes");
    if (bytes.size() % kRecordBytes != 0)
        return fail("'" + path + "' is " + std::to_string(bytes.size()) +
                    " bytes long, not a multiple of " + std::to_string(kRecordBytes));

    std::vector<BlockData> blocks(bytes.size() / kRecordBytes);
    for (size_t i = 0; i < blocks.size(); ++i)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kRecordBytes * i), kRecordBytes,
                    blocks[i].begin());
    *pBlocks = std::move(blocks);
    return true;
}

std::vector<BlockData> RandomBlocks(int nCount, uint32_t nSeed)
{
    std::mt19937 random(nSeed);
    // A negative count gives no blocks. Each byte takes one draw from a single engine, so a longer
    // run begins with the blocks of a shorter one.
    std::vector<BlockData> blocks(nCount > 0 ? nCount : 0);
    for (BlockData& block : blocks)
        for (unsigned char& b : block)
            b = static_cast<unsigned char>(random() & 0xFF);
    return blocks;
}
