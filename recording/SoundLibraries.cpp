/*
 * Fills tables of function pointers for libsndfile and libsoxr by symbol name, so that callers go
 * through the returned table instead of linking to the libraries directly.
 */
#include "SoundLibraries.h"

#include "LazyLibrary.h"

const SSndfile* Sndfile(std::string* pError)
{
    return LoadLazyLibrary<SSndfile>(
        SNDFILE_SONAME,
        [](SSndfile& calls, auto& find)
        {
            // Each pointer in the table needs its own line here; a field added to SSndfile alone
            // would not be looked up.
            find(calls.open, "sf_open");
            find(calls.open_virtual, "sf_open_virtual");
            find(calls.close, "sf_close");
            find(calls.strerror, "sf_strerror");
            find(calls.error, "sf_error");
            find(calls.command, "sf_command");
            find(calls.readf_double, "sf_readf_double");
            find(calls.seek, "sf_seek");
            find(calls.write_short, "sf_write_short");
        },
        pError);
}

const SSoxr* Soxr(std::string* pError)
{
    return LoadLazyLibrary<SSoxr>(
        SOXR_SONAME,
        [](SSoxr& calls, auto& find)
        {
            find(calls.create, "soxr_create");
            find(calls.process, "soxr_process");
            find(calls.destroy, "soxr_delete");
            find(calls.io_spec, "soxr_io_spec");
            find(calls.quality_spec, "soxr_quality_spec");
        },
        pError);
}
