#pragma once
// Shared set-up of the online tests: a harness with a running scene, the scripted HTTP transport
// and the server address set, plus readers of what was sent.
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/services/Config.h"
#include "network/HttpClient.h"
#include "online/OnlineConnector.h"
#include "testing/Harness.h"

namespace onlinetest {

const char* const kBase = "http://match.test/td";

class OnlineFixture {
public:
    OnlineFixture() {
        cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
        cocos2d::Config::shared().set("multiplayerServerURL", kBase);
        h.step(0);
    }
    cocos2d::OnlineConnector& connector() { return cocos2d::OnlineConnector::shared(); }

    static size_t sentCount() { return platform::http::sentRequests().size(); }
    static std::string body(size_t i) {
        const auto& request = platform::http::sentRequests().at(i);
        return std::string(request.body.begin(), request.body.end());
    }
    static std::string url(size_t i) { return platform::http::sentRequests().at(i).url; }
    static std::string lastBody() { return body(sentCount() - 1); }
    // Scripted replies arrive at the next scheduler pass.
    void deliver() { h.step(0); }

    platform::test::Harness h;
};

} // namespace onlinetest
