// A shared library opened the first time a program needs it rather than when the program
// starts, so that runs which never need it neither map it nor pay for what it brings
// along. Each call site loads one library and fills its own table of calls.
#pragma once

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

// Loads pszLibrary once and fills a TCalls from it through fill(calls, find), where
// find(pfn, "name") looks one function up. The table, or nullptr with the reason in
// *pError (when not null) when the library cannot be loaded or lacks a function.
template <typename TCalls, typename FFill>
const TCalls* LoadLazyLibrary(const char* pszLibrary, FFill fill, std::string* pError)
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
                           reason = std::string(pszLibrary) + " lacks a function the program uses";
                   });
    if (!pCalls && pError)
        *pError = reason;
    return pCalls;
}
