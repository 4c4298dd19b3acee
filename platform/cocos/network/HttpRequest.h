/*
 * Carries what a caller wants sent, together with the callback that receives the outcome. The
 * setters copy strings, body bytes and headers, so the caller's buffers may go once they return.
 * The client copies the sending data at send but reads the callback at delivery, from the request
 * it has retained.
 */
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace cocos2d::network {

// Declared only, since HttpResponse.h includes this header.
class HttpClient;
class HttpResponse;
using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// What to send and whom to tell. Set everything before HttpClient::send; the client reads it then.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;
    ~HttpRequest() override = default;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }
    void setRequestData(const char* buffer, size_t length) { _data.assign(buffer, buffer + length); }
    // Null for an empty body, so check the size before using it. Setting new data invalidates the
    // pointer.
    char* getRequestData() { return _data.empty() ? nullptr : _data.data(); }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_data.size()); }
    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }
    // Stored as a bare pointer: the caller owns it and must keep it valid while it is used.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    std::vector<std::string> getHeaders() const { return _headers; }

private:
    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _data;
    std::string _tag;
    void* _userData = nullptr;
    ccHttpRequestCallback _callback;
    std::vector<std::string> _headers;
};

} // namespace cocos2d::network
