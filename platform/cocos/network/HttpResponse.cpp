/*
 * Pairs one retain of the request with one release, and accepts a null request.
 */
#include "network/HttpResponse.h"

namespace cocos2d::network {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    if (_request) _request->retain();
}

HttpResponse::~HttpResponse() {
    if (_request) _request->release();
}

} // namespace cocos2d::network
