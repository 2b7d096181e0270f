// HttpsRequestTest: which words of the web server and of a proxy in front of it make a request HTTPS.
#include "platform/web/HttpsRequest.h"

#include <gtest/gtest.h>

namespace vek {
namespace {

// Regression rows: the session cookie lacked its Secure flag unless a proxy wrote exactly "https", so
// that "HTTPS", "Https" and a list of "https, http" left it to travel over plain HTTP.
TEST(HttpsRequestTest, AnySpellingOfHttpsCounts)
{
    struct Case {
        HttpsSignals signals;
        bool https;
    };
    const Case cases[] = {
        {{}, false},
        {{"on", "", "", ""}, true},
        {{"ON", "", "", ""}, true},
        {{"On", "", "", ""}, true},
        {{"1", "", "", ""}, true},
        {{"off", "", "", ""}, false},
        {{"", "https", "", ""}, true},
        {{"", "HTTPS", "", ""}, true},
        {{"", "http", "", ""}, false},
        {{"", "", "https", ""}, true},
        {{"", "", "HTTPS", ""}, true},
        {{"", "", "Https", ""}, true},
        {{"", "", " https ", ""}, true},
        {{"", "", "https, http", ""}, true},
        {{"", "", "https,http", ""}, true},
        {{"", "", "HTTPS=On", ""}, true},
        {{"", "", "https;v=1", ""}, true},
        {{"", "", "http, https", ""}, false},  // the proxy next to the browser spoke plain HTTP
        {{"", "", "http", ""}, false},
        {{"", "", "httpsx", ""}, false},
        {{"", "", "on", ""}, false},
        {{"", "", "", "for=192.0.2.60;proto=https;by=203.0.113.43"}, true},
        {{"", "", "", "proto=\"HTTPS\""}, true},
        {{"", "", "", "for=192.0.2.60; Proto=https, for=198.51.100.17;proto=http"}, true},
        {{"", "", "", "for=192.0.2.60;proto=http, proto=https"}, false},
        {{"", "", "", "for=\"https\""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "HTTPS=" << c.signals.https << " scheme=" << c.signals.requestScheme
                                        << " x-forwarded-proto=" << c.signals.forwardedProto
                                        << " forwarded=" << c.signals.forwarded);
        EXPECT_EQ(RequestIsHttps(c.signals), c.https);
    }
}

}  // namespace
}  // namespace vek
