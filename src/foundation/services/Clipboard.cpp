// Clipboard: the in-memory clipboard that serves until a desktop clipboard is registered.
#include "foundation/services/Clipboard.h"

namespace vek {

ClipboardService::~ClipboardService() = default;

// By default a picture is not kept: the clipboard's text is replaced with an empty one, so GetText
// then returns empty.
void ClipboardService::PutPicture(std::string_view) { PutText(std::string_view()); }

std::string ClipboardService::GetPicture() { return std::string(); }

bool ClipboardService::OffersText() { return !GetText().empty(); }

HeadlessClipboard::~HeadlessClipboard() = default;

template <>
ClipboardService& Service<ClipboardService>::Headless()
{
    static HeadlessClipboard clipboard;
    return clipboard;
}

// The buffered bytes go to whichever clipboard service is registered when the writer is destroyed,
// not when it was made.
ClipboardWriter::~ClipboardWriter() { Service<ClipboardService>::Get().PutText(BufferedBytes()); }

// ClipboardCopy is listed as a base before TextReader, so the string is filled first and
// TextReader gets a pointer to built data.
ClipboardReader::ClipboardReader()
    : ClipboardCopy{Service<ClipboardService>::Get().GetText()}, TextReader(copy.data(), int64_t(copy.size()))
{
}

ClipboardReader::~ClipboardReader() = default;

}  // namespace vek
