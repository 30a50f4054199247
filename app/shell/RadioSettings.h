// The radio and the beacon lock as the operator set them up, kept in the settings under
// "Radio" and found again at the next start. Missing or unusable entries leave the
// defaults.
#pragma once

#include "RadioSetup.h"

namespace RadioSettings
{

SRadioSetup ReadSetup();
void WriteSetup(const SRadioSetup& setup);
bool ReadLockOn();
void WriteLockOn(bool bOn);

} // namespace RadioSettings
