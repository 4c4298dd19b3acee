/*
 * Holds what came back for one request: body, headers, status code and error text. The client
 * fills it through the setters before the callback sees it. Being reference counted, it must be
 * retained by a callback that wants it later.
 */
#pragma once
#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace cocos2d::network {

// The outcome of one request; it keeps its request alive.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeed; }
    // Points into this response, so it is valid no longer than the response itself.
    std::vector<char>* getResponseData() { return &_data; }
    std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
    std::vector<char>* getResponseHeader() { return &_header; }
    // Stays 0 when the transfer brought no answer.
    long getResponseCode() const { return _code; }
    const char* getErrorBuffer() const { return _error.c_str(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseData(const std::vector<char>& data) { _data = data; }
    void setResponseHeader(const std::vector<char>& header) { _header = header; }
    void setResponseCode(long code) { _code = code; }
    void setErrorBuffer(const std::string& error) { _error = error; }

private:
    // Retained in the constructor, released in the destructor.
    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _data;
    std::vector<char> _header;
    long _code = 0;
    std::string _error;
};

} // namespace cocos2d::network
