/*
 * Hands LoadLazyLibrary a function that pairs each pointer of SHamlib with the name of its symbol
 * in Hamlib.
 */
#include "HamlibCalls.h"

#include "LazyLibrary.h"

const SHamlib* Hamlib(std::string* pError)
{
    return LoadLazyLibrary<SHamlib>(
        HAMLIB_SONAME,
        [](SHamlib& calls, auto& find)
        {
            // A pointer added to SHamlib needs its own line here, as this list is what ties a
            // member to its symbol.
            find(calls.set_debug, "rig_set_debug");
            find(calls.init, "rig_init");
            find(calls.open, "rig_open");
            find(calls.close, "rig_close");
            find(calls.cleanup, "rig_cleanup");
            find(calls.get_freq, "rig_get_freq");
            find(calls.get_mode, "rig_get_mode");
            find(calls.set_freq, "rig_set_freq");
            find(calls.error, "rigerror");
            find(calls.mode_name, "rig_strrmode");
            find(calls.check_backend, "rig_check_backend");
            find(calls.get_caps, "rig_get_caps");
        },
        pError);
}
