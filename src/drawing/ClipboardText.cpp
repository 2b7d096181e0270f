// ClipboardText: line ends and the "holds text" state over the clipboard service.
#include "drawing/ClipboardText.h"

#include "foundation/services/Clipboard.h"

namespace vek {

namespace {

ClipboardContents contents = ClipboardContents::Nothing;
bool arrowsTogether = false;

}  // namespace

void PutClipboardText(std::string_view text)
{
    Service<ClipboardService>::Get().PutText(text);
    contents = text.empty() ? ClipboardContents::Nothing : ClipboardContents::Text;
}

std::optional<std::string> GetClipboardText()
{
    std::string text = Service<ClipboardService>::Get().GetText();
    if (text.empty())
        return std::nullopt;
    // A CR LF pair is one line end, not two.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

bool ClipboardHasText()
{
    ProbeClipboard();
    return contents == ClipboardContents::Text;
}

void PutClipboardPicture(std::string png)
{
    // The clipboard service keeps it: the desktop's as an image, the in-memory one as it is.
    Service<ClipboardService>::Get().PutPicture(png);
    contents = ClipboardContents::Picture;
}

std::optional<std::string> GetClipboardPicture()
{
    std::string png = Service<ClipboardService>::Get().GetPicture();
    if (png.empty())
        return std::nullopt;
    return png;
}

bool ProbeClipboard()
{
    bool hadText = contents == ClipboardContents::Text;
    // Asked while menus are enabled: what the clipboard is known to offer, never its content, which may
    // mean waiting for another program.
    bool hasText = Service<ClipboardService>::Get().OffersText();
    if (hasText)
        contents = ClipboardContents::Text;
    else if (contents == ClipboardContents::Text)
        contents = ClipboardContents::Nothing;
    return hadText != hasText;
}

ClipboardContents GetClipboardContents() { return contents; }

bool ScrollArrowsTogether() { return arrowsTogether; }

bool UpdateScrollArrowStyle()
{
    // Our theme draws one arrow at each end of a scroll bar.
    constexpr bool themeTogether = false;
    if (themeTogether == arrowsTogether)
        return false;
    arrowsTogether = themeTogether;
    return true;
}

}  // namespace vek
