/*
 * Loads libcurl at run time and fills the function table that callers use in place of linked
 * symbols. The first call to either public function runs the load, symbol lookup and global
 * initialisation once, and the outcome is kept in one static object. A failed attempt is kept as
 * well, so it is not repeated within the process.
 */
#include "network/CurlLibrary.h"

#include <dlfcn.h>

#include "base/PlatformLog.h"

namespace platform::http::curl {
namespace {

constexpr const char* kSoname = "libcurl.so.4";

// ok turns true only after every step has succeeded; until then api may be partly filled and must
// not be handed out.
struct Loaded {
    Api api{};
    bool ok = false;
    std::string failure;
};

// Takes the slot's own function pointer type as F, so the untyped symbol is cast to exactly what
// the table declares.
template <typename F>
bool bind(void* library, const char* name, F& slot, std::string& failure) {
    void* symbol = dlsym(library, name);
    if (!symbol) {
        failure = std::string(kSoname) + " has no " + name;
        return false;
    }
    slot = reinterpret_cast<F>(symbol);
    return true;
}

Loaded load() {
    Loaded l;
    // Never unloaded: curl keeps resolver threads and TLS state for the process's life.
    void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        l.failure = why ? why : std::string(kSoname) + " not found";
        return l;
    }
    Api& a = l.api;
    std::string& f = l.failure;
    // The && chain stops at the first missing symbol, so the failure text names that one.
    bool all = bind(library, "curl_global_init", a.global_init, f) &&
               bind(library, "curl_easy_init", a.easy_init, f) &&
               bind(library, "curl_easy_cleanup", a.easy_cleanup, f) &&
               bind(library, "curl_easy_setopt", a.easy_setopt, f) &&
               bind(library, "curl_easy_getinfo", a.easy_getinfo, f) &&
               bind(library, "curl_easy_perform", a.easy_perform, f) &&
               bind(library, "curl_easy_strerror", a.easy_strerror, f) &&
               bind(library, "curl_slist_append", a.slist_append, f) &&
               bind(library, "curl_slist_free_all", a.slist_free_all, f) &&
               bind(library, "curl_multi_init", a.multi_init, f) &&
               bind(library, "curl_multi_cleanup", a.multi_cleanup, f) &&
               bind(library, "curl_multi_wakeup", a.multi_wakeup, f) &&
               bind(library, "curl_multi_add_handle", a.multi_add_handle, f) &&
               bind(library, "curl_multi_remove_handle", a.multi_remove_handle, f) &&
               bind(library, "curl_multi_perform", a.multi_perform, f) &&
               bind(library, "curl_multi_info_read", a.multi_info_read, f) &&
               bind(library, "curl_multi_poll", a.multi_poll, f);
    if (!all) return l;
    // Has to come after binding, as it calls through the table, and before any handle is made.
    CURLcode init = a.global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        l.failure = std::string("curl_global_init: ") + a.easy_strerror(init);
        return l;
    }
    l.ok = true;
    return l;
}

const Loaded& loaded() {
    // The language runs a local static's initialiser once, and other threads arriving meanwhile
    // wait for it, so no lock is needed and the log line appears once.
    static const Loaded l = [] {
        Loaded result = load();
        if (!result.ok) Log::writef("http: no network: %s", result.failure.c_str());
        return result;
    }();
    return l;
}

} // namespace

// The pointer refers to the static object, so callers may keep it.
const Api* api() { return loaded().ok ? &loaded().api : nullptr; }
const std::string& unavailableReason() { return loaded().failure; }

} // namespace platform::http::curl
