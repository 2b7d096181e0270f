// ClipboardService: the clipboard's plain text as UTF-8, desktop or in-memory.
#pragma once

#include <string>
#include <string_view>

#include "foundation/services/Service.h"
#include "foundation/streams/TextReader.h"
#include "foundation/streams/TextWriter.h"

namespace vek {

// The clipboard's plain text, as UTF-8. The windowed interface registers the desktop's clipboard at
// start-up; until then, and in every run without a display, an in-memory clipboard serves.
class ClipboardService {
public:
    virtual ~ClipboardService();

    // Replaces the clipboard's contents with the text.
    virtual void PutText(std::string_view text) = 0;
    // The clipboard's plain text; empty when it holds none. The desktop's may wait for the owner.
    virtual std::string GetText() = 0;
    // Whether the clipboard holds text, as far as is known without waiting for anyone: menu enabling
    // asks it, and must never wait. By default, whether GetText is not empty.
    virtual bool OffersText();
    // Replaces the clipboard's contents with a picture (PNG bytes); the clipboard then holds no text.
    // By default only the text is cleared and no picture is kept.
    virtual void PutPicture(std::string_view png);
    // The clipboard's picture as PNG bytes; empty when it holds none (or text).
    virtual std::string GetPicture();
};

// Text or a picture, whichever was put last.
class HeadlessClipboard final : public ClipboardService {
public:
    HeadlessClipboard() = default;
    ~HeadlessClipboard() override;

    void PutText(std::string_view text) override
    {
        contents.assign(text);
        picture.clear();
    }
    std::string GetText() override { return contents; }
    void PutPicture(std::string_view png) override
    {
        picture.assign(png);
        contents.clear();
    }
    std::string GetPicture() override { return picture; }

private:
    std::string contents;
    std::string picture;
};

// The in-memory clipboard (a HeadlessClipboard).
template <>
ClipboardService& Service<ClipboardService>::Headless();

// A memory TextWriter whose text goes to the clipboard (Service<ClipboardService>) when the writer is
// destroyed, replacing what the clipboard held. Write it in UTF-8, the encoding it starts with.
class ClipboardWriter final : public TextWriter {
public:
    ClipboardWriter() = default;
    ~ClipboardWriter() override;
};

namespace detail {
// The reader's copy of the clipboard text, built before the TextReader that reads it.
struct ClipboardCopy {
    std::string copy;
};
}  // namespace detail

// A TextReader of a copy of the clipboard's text, taken when the reader is made: the whole input,
// whatever the clipboard holds afterwards. Without text (nothing, or a picture) it is at its end at
// once.
class ClipboardReader final : private detail::ClipboardCopy, public TextReader {
public:
    ClipboardReader();
    ~ClipboardReader() override;
};

}  // namespace vek
