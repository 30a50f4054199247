// Hamlib, loaded the first time a radio is to be reached rather than when a receiver
// starts: runs that keep no radio on frequency never map it, nor the device and astronomy
// libraries it brings along (about 6 MB of the receiver's memory).
#pragma once

#include <hamlib/rig.h>

#include <string>

struct SHamlib
{
    decltype(&::rig_set_debug) set_debug;
    decltype(&::rig_init) init;
    decltype(&::rig_open) open;
    decltype(&::rig_close) close;
    decltype(&::rig_cleanup) cleanup;
    decltype(&::rig_get_freq) get_freq;
    decltype(&::rig_get_mode) get_mode;
    decltype(&::rig_set_freq) set_freq;
    decltype(&::rigerror) error;
    decltype(&::rig_strrmode) mode_name;
    decltype(&::rig_check_backend) check_backend;
    decltype(&::rig_get_caps) get_caps;
};

// Hamlib's calls, or nullptr with the reason in *pError when it cannot be loaded.
const SHamlib* Hamlib(std::string* pError);
