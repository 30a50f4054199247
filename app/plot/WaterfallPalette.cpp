/*
 * Looks colours up in a 256-entry table that the compiler fills from Entry, so ColourOf costs a
 * clamp and an array read.
 */
#include "WaterfallPalette.h"

#include <array>
#include <cstddef>

namespace
{

constexpr uint32_t Rgb(int nRed, int nGreen, int nBlue)
{
    return 0xFF000000u | (static_cast<uint32_t>(nRed) << 16) |
           (static_cast<uint32_t>(nGreen) << 8) | static_cast<uint32_t>(nBlue);
}

// The ramps step by 4 per value: 10 gives blue 40, 100 gives green 144 on full blue, 160 gives red
// 128 and blue 128 on full green. Each test relies on the earlier ones having returned, so their
// order matters.
constexpr uint32_t Entry(int i)
{
    if (i <= 62)
        return Rgb(0, 0, 4 * i);
    if (i == 63)
        return Rgb(0, 0, 255);
    if (i <= 126)
        return Rgb(0, 4 * (i - 64), 255);
    if (i <= 128)
        return Rgb(0, 255, 255);
    if (i <= 190)
        return Rgb(4 * (i - 128), 255, 4 * (192 - i));
    if (i <= 192)
        return Rgb(255, 255, 0);
    if (i <= 253)
        return Rgb(255, 255, 4 * (i - 192));
    if (i == 254)
        return Rgb(255, 255, 255);
    return Rgb(0, 0, 0);
}

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = Entry(i);
    return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

} // namespace

uint32_t WaterfallPalette::ColourOf(int nValue)
{
    if (nValue < 0)
        nValue = 0;
    else if (nValue > 255)
        nValue = 254;
    return kTable[static_cast<std::size_t>(nValue)];
}
