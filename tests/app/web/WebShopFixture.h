// WebShopFixture: the small shop base with web users open, and requests dispatched to it as the
// gateway forwards them, logins included.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/web/LoginThrottle.h"
#include "app/web/WebDispatch.h"
#include "app/web/WebRequest.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/streams/SessionTable.h"
#include "foundation/streams/TextWriter.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek {

constexpr char kEnvironment[] = "gateway=\"/cgi/vek.cgi\" document-root=\"/assets/\" images=\"img/\"";

inline bool Has(const std::string& page, std::string_view text) { return page.find(text) != std::string::npos; }

// Every byte but letters and digits as %XX, as a browser sends a form's field.
inline std::string FormEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

class WebShopFixture : public testing::Test {
protected:
    void SetUp() override
    {
        base = OpenBaseFile(FilePath::FromCommandLine(VEK_SOURCE_DIR "/tests/fixtures/web/web-shop.vkx"), nullptr, 0);
        ASSERT_NE(base, nullptr);
        String text;
        GetBaseLinkCode(*base, text);
        code = text.CStr();
        WebSessions().Clear();
        WebLoginThrottle().Clear();
        SetWebDeviceMarkKey("0123456789abcdef0123456789abcdef");
    }
    void TearDown() override
    {
        while (Base* open = Base::FirstBase())
            delete open;
        WebSessions().Clear();
    }

    static std::string Dispatch(std::string_view query, std::string_view client = "browser-1",
                                std::string_view environment = kEnvironment)
    {
        TextWriter writer;
        writer.SetLineEndChar('\n');
        lastReplyStatus = DispatchWebRequest(writer, query, client, environment, &lastDeviceMark);
        return std::string(writer.BufferedBytes());
    }
    // The reply status and the device mark of the last Dispatch.
    static inline uint32_t lastReplyStatus = 0;
    static inline std::string lastDeviceMark;
    static std::string Token(std::string_view purpose, std::string_view client)
    {
        String token;
        MakeWebFormToken(purpose, client, token);
        return token.CStr();
    }
    std::string Menu(std::string_view client = "browser-1") { return Dispatch("templates=" + code, client); }
    // A login form's post as the gateway forwards it: from the browser's client id before the login
    // (the form's token made for it), with the new id the gateway gives the browser, which holds the
    // session afterwards. `asked` is the page the form carries; the base is the shop unless another
    // code is given.
    std::string Login(std::string_view name, std::string_view password, std::string_view client = "browser-1",
                      std::string_view asked = {}, std::string_view baseCode = {})
    {
        const std::string before = "old-" + std::string(client);
        return Dispatch(LoginQuery(name, password, before, baseCode.empty() ? code : baseCode, asked), before,
                        std::string(kEnvironment) + " login-client=\"" + std::string(client) + "\"");
    }
    static std::string LoginQuery(std::string_view name, std::string_view password, std::string_view client,
                                  std::string_view baseCode, std::string_view asked = {})
    {
        return "username=" + std::string(name) + "&password=" + std::string(password) + "&base=" +
               std::string(baseCode) + "&return=" + FormEncoded(asked) + "&token=" + Token("login", client) +
               "&action=Login";
    }
    std::string Logout(std::string_view client = "browser-1")
    {
        return Dispatch("logout=" + code + "&token=" + Token("logout", client), client);
    }

    Base* base = nullptr;
    std::string code;
};

}  // namespace vek
