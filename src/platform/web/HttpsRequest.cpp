// HttpsRequest: reading the web server's and a proxy's word on the request's scheme.
#include "platform/web/HttpsRequest.h"

#include "foundation/strings/CString.h"

namespace vek {

namespace {

// Without the blanks and tabs that HTTP allows around header values and their parts.
std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::string_view FirstElement(std::string_view list) { return Trimmed(list.substr(0, list.find(','))); }

bool IsHttps(std::string_view word) { return CStrEqualNoCase(Trimmed(word), "https"); }

}  // namespace

bool RequestIsHttps(const HttpsSignals& signals)
{
    const std::string_view https = Trimmed(signals.https);
    if (CStrEqualNoCase(https, "on") || https == "1" || IsHttps(signals.requestScheme))
        return true;
    const std::string_view proto = FirstElement(signals.forwardedProto);
    if (IsHttps(proto.substr(0, proto.find_first_of("=;"))))
        return true;
    // Forwarded: for=...;proto=https;by=..., the pairs of one element joined by ";".
    for (std::string_view rest = FirstElement(signals.forwarded); !rest.empty();) {
        const size_t end = rest.find(';');
        const std::string_view pair = Trimmed(rest.substr(0, end));
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && CStrEqualNoCase(Trimmed(pair.substr(0, equals)), "proto")) {
            std::string_view value = Trimmed(pair.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (IsHttps(value))
                return true;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

}  // namespace vek
