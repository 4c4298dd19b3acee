#pragma once
// libcurl, loaded on the first network use rather than linked: its dependency tree (TLS, GSS,
// LDAP...) cost every start ~18 ms before main, and most runs never go online. Only the fixed
// soname is ever loaded. curl's headers still give the types.
#include <curl/curl.h>

#include <string>

namespace platform::http::curl {

// The few entry points the client uses.
struct Api {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    CURLcode (*easy_perform)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* line);
    void (*slist_free_all)(curl_slist* list);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd extra[], unsigned count, int timeoutMs, int* ready);
};

// libcurl.so.4, loaded and globally initialised by the first call (from any thread); nullptr when
// it cannot be, which is logged once and every request then fails with unavailableReason().
const Api* api();
const std::string& unavailableReason();

} // namespace platform::http::curl
