// Which way the beacon's audio moves when the dial moves, from the radio's mode as Hamlib
// names it. Upper sideband modes raise the audio with the dial, lower and reversed ones
// (LSB, PKTLSB, CWR) lower it. FM, AM and the rest give no such tone to follow: they are
// treated as upper sideband, with a warning.
#pragma once

#include <hamlib/rig.h>

enum class ESideband
{
    Upper,
    Lower,
    Unknown
};

ESideband SidebandOf(rmode_t nMode);
