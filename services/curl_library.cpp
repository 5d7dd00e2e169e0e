// The network library, loaded when it is first used rather than when the
// program starts.
//
// libcurl brings some thirty libraries of its own (TLS, HTTP/2, LDAP,
// Kerberos, SSH, ...); linking it makes the dynamic loader map and relocate
// all of them before main(), which costs the start-up tens of milliseconds
// although the first transfer only begins on a worker thread after the main
// window is up. The program links this file instead: every libcurl function
// the program calls is defined here and forwards to the real one, which the
// first call looks up with dlopen()/dlsym(). When libcurl cannot be loaded
// the handles come back null and every call fails with libcurl's own error
// codes, as a libcurl that could not start would.
//
// A libcurl function not defined here fails the link: add it below.
#include "services/curl_library.h"

#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

struct CurlFunctions {
    void* library = nullptr;
    CURLcode (*global_init)(long) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once, by whichever thread calls first; afterwards only read.
const CurlFunctions& Curl()
{
    static CurlFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        CurlFunctions f;
        f.library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!f.library)
            return;
        const bool all = Bind(f.library, "curl_global_init", f.global_init) &&
                         Bind(f.library, "curl_easy_strerror", f.easy_strerror) &&
                         Bind(f.library, "curl_easy_init", f.easy_init) &&
                         Bind(f.library, "curl_easy_setopt", f.easy_setopt) &&
                         Bind(f.library, "curl_easy_perform", f.easy_perform) &&
                         Bind(f.library, "curl_easy_cleanup", f.easy_cleanup) &&
                         Bind(f.library, "curl_easy_getinfo", f.easy_getinfo) &&
                         Bind(f.library, "curl_multi_init", f.multi_init) &&
                         Bind(f.library, "curl_multi_add_handle", f.multi_add_handle) &&
                         Bind(f.library, "curl_multi_remove_handle", f.multi_remove_handle) &&
                         Bind(f.library, "curl_multi_poll", f.multi_poll) &&
                         Bind(f.library, "curl_multi_wakeup", f.multi_wakeup) &&
                         Bind(f.library, "curl_multi_perform", f.multi_perform) &&
                         Bind(f.library, "curl_multi_cleanup", f.multi_cleanup) &&
                         Bind(f.library, "curl_multi_info_read", f.multi_info_read);
        // A library without one of them is not the libcurl this was built
        // for: none is used, and the library stays loaded (unloading a
        // library that may have started threads is not safe).
        if (all)
            functions = f;
    });
    return functions;
}

} // namespace

bool CurlLibraryAvailable() { return Curl().library != nullptr; }

extern "C" {

CURLcode curl_global_init(long flags)
{
    const CurlFunctions& c = Curl();
    return c.global_init ? c.global_init(flags) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code)
{
    const CurlFunctions& c = Curl();
    return c.easy_strerror ? c.easy_strerror(code) : "The network library (libcurl) could not be loaded.";
}

CURL* curl_easy_init()
{
    const CurlFunctions& c = Curl();
    return c.easy_init ? c.easy_init() : nullptr;
}

// The one argument after the option has the type the option's number range
// gives it, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...)
{
    const CurlFunctions& c = Curl();
    if (!c.easy_setopt)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(args, long);
        result = c.easy_setopt(handle, option, value);
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        void* value = va_arg(args, void*);
        result = c.easy_setopt(handle, option, value);
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Function = void (*)();
        Function value = va_arg(args, Function);
        result = c.easy_setopt(handle, option, value);
    } else if (option < CURLOPTTYPE_BLOB) {
        const curl_off_t value = va_arg(args, curl_off_t);
        result = c.easy_setopt(handle, option, value);
    } else {
        void* value = va_arg(args, void*);
        result = c.easy_setopt(handle, option, value);
    }
    va_end(args);
    return result;
}

CURLcode curl_easy_perform(CURL* handle)
{
    const CurlFunctions& c = Curl();
    return c.easy_perform ? c.easy_perform(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle)
{
    const CurlFunctions& c = Curl();
    if (c.easy_cleanup)
        c.easy_cleanup(handle);
}

// Every kind of information is returned through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...)
{
    const CurlFunctions& c = Curl();
    if (!c.easy_getinfo)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* where = va_arg(args, void*);
    va_end(args);
    return c.easy_getinfo(handle, info, where);
}

CURLM* curl_multi_init()
{
    const CurlFunctions& c = Curl();
    return c.multi_init ? c.multi_init() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle)
{
    const CurlFunctions& c = Curl();
    return c.multi_add_handle ? c.multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle)
{
    const CurlFunctions& c = Curl();
    return c.multi_remove_handle ? c.multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready)
{
    const CurlFunctions& c = Curl();
    return c.multi_poll ? c.multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    const CurlFunctions& c = Curl();
    return c.multi_wakeup ? c.multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    const CurlFunctions& c = Curl();
    return c.multi_perform ? c.multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    const CurlFunctions& c = Curl();
    return c.multi_cleanup ? c.multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left)
{
    const CurlFunctions& c = Curl();
    if (!c.multi_info_read) {
        if (left)
            *left = 0;
        return nullptr;
    }
    return c.multi_info_read(multi, left);
}

} // extern "C"
