// The receiver's settings as hosts give them, clamped alike for the worker and for the
// decoders of the host's own.
#pragma once

#include "demod/BlockRepair.h"
#include "format/BeaconFormat.h"
#include "quadrel.h"

#include <algorithm>

namespace ReceiverSettings
{

inline int Tuning(int nHz)
{
    return std::clamp(nHz, BeaconFormat::kMinTuneHz, BeaconFormat::kMaxTuneHz);
}

inline int RepairLevel(int nLevel)
{
    return std::clamp(nLevel, kRepairLevelOff, kRepairLevelPairs);
}

inline int Detector(int nDetector)
{
    return std::clamp(nDetector, RX_DETECTOR_DIFFERENTIAL, RX_DETECTOR_COHERENT);
}

} // namespace ReceiverSettings
