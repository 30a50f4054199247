#include "Sideband.h"

ESideband SidebandOf(rmode_t nMode)
{
    // CW's beat note is above the dial in Hamlib's convention, below it in CW-R.
    if (nMode == RIG_MODE_LSB || nMode == RIG_MODE_PKTLSB || nMode == RIG_MODE_ECSSLSB ||
        nMode == RIG_MODE_CWR)
        return ESideband::Lower;
    if (nMode == RIG_MODE_USB || nMode == RIG_MODE_PKTUSB || nMode == RIG_MODE_ECSSUSB ||
        nMode == RIG_MODE_CW)
        return ESideband::Upper;
    return ESideband::Unknown;
}
