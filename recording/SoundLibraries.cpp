#include "SoundLibraries.h"

#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace
{

// Loads library once and fills calls from it; the reason when it cannot.
template <typename TCalls, typename FFill>
const TCalls* Load(const char* pszLibrary, FFill fill, std::string* pError)
{
    static std::once_flag once;
    static TCalls calls{};
    static const TCalls* pCalls = nullptr;
    static std::string reason;
    std::call_once(once,
                   [&]
                   {
                       void* pLibrary = ::dlopen(pszLibrary, RTLD_NOW | RTLD_LOCAL);
                       if (!pLibrary)
                       {
                           reason = ::dlerror();
                           return;
                       }
                       bool bComplete = true;
                       auto find = [&](auto& pfn, const char* pszName)
                       {
                           pfn = reinterpret_cast<std::remove_reference_t<decltype(pfn)>>(
                               ::dlsym(pLibrary, pszName));
                           bComplete = bComplete && pfn != nullptr;
                       };
                       fill(calls, find);
                       if (bComplete)
                           pCalls = &calls;
                       else
                           reason = std::string(pszLibrary) + " lacks a function the receiver uses";
                   });
    if (!pCalls && pError)
        *pError = reason;
    return pCalls;
}

} // namespace

const SSndfile* Sndfile(std::string* pError)
{
    return Load<SSndfile>(
        SNDFILE_SONAME,
        [](SSndfile& calls, auto& find)
        {
            find(calls.open, "sf_open");
            find(calls.open_virtual, "sf_open_virtual");
            find(calls.close, "sf_close");
            find(calls.strerror, "sf_strerror");
            find(calls.error, "sf_error");
            find(calls.command, "sf_command");
            find(calls.readf_double, "sf_readf_double");
            find(calls.write_short, "sf_write_short");
        },
        pError);
}

const SSoxr* Soxr(std::string* pError)
{
    return Load<SSoxr>(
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
