// HttpsRequest: whether the browser reached the web server over HTTPS, as a CGI program learns it.
#pragma once

#include <string_view>

namespace vek {

// What the web server says of a request's scheme: its own variables, and the headers of a TLS proxy in
// front of it (the CGI variables HTTPS, REQUEST_SCHEME, HTTP_X_FORWARDED_PROTO, HTTP_FORWARDED).
struct HttpsSignals {
    std::string_view https;
    std::string_view requestScheme;
    std::string_view forwardedProto;
    std::string_view forwarded;
};

// True when any signal says HTTPS, letters compared without regard to case: HTTPS "on" or "1";
// REQUEST_SCHEME "https"; the first element of X-Forwarded-Proto's comma list (the proxy next to the
// browser) naming "https", alone or with a value or parameters after "=" or ";" ("HTTPS=On"); a
// "proto=https" of Forwarded's first element. A header made up only makes the session cookie
// stricter, so an unusual spelling of https counts as https.
bool RequestIsHttps(const HttpsSignals& signals);

}  // namespace vek
