// XmlInterfaceWindow: the panes, the poll of the two files, the run of the requests and the scan of the answer.
#include "basewindows/xml/XmlInterfaceWindow.h"

#include <utility>

#include "basewindows/xml/XmlFilePane.h"
#include "files/xmlinterface/XmlInterface.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/services/Clock.h"
#include "foundation/streams/TextStreams.h"
#include "foundation/strings/String.h"
#include "drawing/DrawingState.h"
#include "gui/DrawingRoutines.h"
#include "gui/PushButton.h"
#include "gui/TransferData.h"
#include "gui/controls/CheckBox.h"
#include "model/base/Base.h"
#include "platform/PreferenceStore.h"
#include "platform/ProcessLauncher.h"

namespace vek {

namespace {

// The user's preferences, as every part of the program opens them.
constexpr char kXmlWindowPreferenceDomain[] = "VEK/ZO";
// Where the documentation button leads.
constexpr char kXmlDocumentationAddress[] = "https://vek.example.org/xml-interface.html";

constexpr OriginSize kXmlWindowFrame{0, 0, 240, 310};

// Builds a Rect from left, top, width and height in its top, left, bottom, right order;
// XmlWindowRect(6, 18, 134, 16) gives top 18, left 6, bottom 34, right 140.
Rect XmlWindowRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + height),
                static_cast<int16_t>(left + width)};
}

// An empty stored value leaves the path unchanged rather than clearing it.
void SetPathFromPreference(const PreferenceStore& store, const char* key, FilePath& path)
{
    String value;
    store.GetString(key, value);
    if (value.Length() > 0)
        path.SetFromSystemPath(value.CStr());
}

}  // namespace

XmlInterfaceWindow::XmlInterfaceWindow(Base& base, WindowOpen flags)
    : DocumentWindow(DocumentKind::XmlInterface, kXmlWindowFrame, &base, flags)
{
    SetTitleById(text::kXmlInterfaceTitle);
    {
        // Reading the preferences must not disturb what the caller has pending.
        PreservedErrorState preserved;
        PreferenceStore store;
        store.Open(kXmlWindowPreferenceDomain, 0);
        SetPathFromPreference(store, kXmlInputPreference, inputFile);
        SetPathFromPreference(store, kXmlOutputPreference, outputFile);
    }
    // The file panes take ids kInputPane and kOutputPane, which is how each XmlFilePane knows what
    // to draw and which file a drop on it replaces.
    auto* documentation = new PushButton(*this, OriginSize{14, 142, 20, 140}, kDocumentationButton);
    documentation->SetLabel(text::kXmlDocumentationButton);
    inputPane = new XmlFilePane(*this, OriginSize{60, 142, 22, 140}, kInputPane);
    outputPane = new XmlFilePane(*this, OriginSize{110, 142, 22, 140}, kOutputPane);
    executeBox = new CheckBox(*this, OriginSize{150, 15, 14, 270}, kExecuteCheckBox, true);
    executeBox->SetLabel(text::kXmlExecuteWhenModified);
    FinishConstruction();
}

XmlInterfaceWindow::~XmlInterfaceWindow()
{
    // PrepareDestruction runs before the preferences are written, and the caller's pending error
    // survives the writes. Only a path that is set is stored, so closing with an empty path keeps
    // the one stored before.
    PrepareDestruction();
    PreservedErrorState preserved;
    PreferenceStore store;
    store.Open(kXmlWindowPreferenceDomain, 0);
    if (!inputFile.IsEmpty())
        store.SetString(kXmlInputPreference, inputFile.CStr());
    if (!outputFile.IsEmpty())
        store.SetString(kXmlOutputPreference, outputFile.CStr());
    store.Close();
}

XmlInterfaceWindow* XmlInterfaceWindow::Find(const Base& base)
{
    // Walks the open document windows and returns the first of this kind over this base; Open
    // relies on it to reuse that window instead of making another.
    for (DocumentWindow* window = DocumentWindow::First(); window; window = window->NextOpenWindow()) {
        if (window->WindowKind() == DocumentKind::XmlInterface && window->GetBase() == &base)
            return static_cast<XmlInterfaceWindow*>(window);
    }
    return nullptr;
}

XmlInterfaceWindow* XmlInterfaceWindow::Open(Base& base, WindowOpen flags)
{
    // An existing window is returned as it is and is only activated when visible, so a hidden one
    // stays hidden.
    if (XmlInterfaceWindow* open = Find(base)) {
        if (open->IsVisible())
            open->Activate();
        return open;
    }
    auto* window = new XmlInterfaceWindow(base, flags);
    if (window->IsVisible())
        window->Activate();
    return window;
}

CommandTarget* XmlInterfaceWindow::Notify(int32_t code)
{
    // The base class handles the code first and its answer is returned unchanged; only a tick
    // polls, with the current time, and the poll's result is ignored.
    CommandTarget* answer = DocumentWindow::Notify(code);
    if (code == kNotifyTick)
        (void)Poll(CurrentTimeMs());
    return answer;
}

void XmlInterfaceWindow::BaseChanged(const ChangeNotification& notification)
{
    DocumentWindow::BaseChanged(notification);
    // The base is going: the window goes with it, without questions.
    if (notification.record.code == kChangeBaseClosing)
        (void)DeferClose(*this, CloseMode::WindowsOnly);
}

CommandTarget* XmlInterfaceWindow::ControlCommand(Control& control)
{
    if (control.ControlId() == kDocumentationButton) {
        (void)OpenUrlInBrowser(kXmlDocumentationAddress);
        return nullptr;
    }
    return DocumentWindow::ControlCommand(control);
}

CommandTarget* XmlInterfaceWindow::ControlChanged(Control& control)
{
    if (&control != executeBox)
        return DocumentWindow::ControlChanged(control);
    // Turning the box either way answers the requests once more at the next poll.
    executeWhenModified = executeBox->Value();
    force = executeWhenModified;
    // An empty result makes Draw stop after its labels, so the previous answer's lines disappear
    // until the next run.
    SetResult(std::string(), kColourBlack);
    return nullptr;
}

int32_t XmlInterfaceWindow::AcceptDrop(TransferData& package)
{
    const FilePath* file = DroppedFile(package);
    // A drop without a file item is refused; a file dropped outside the panes becomes the input
    // file.
    if (file == nullptr)
        return 0;
    SetFile(kInputPane, *file);
    return 1;
}

void XmlInterfaceWindow::SetFile(int32_t paneId, const FilePath& file)
{
    if (paneId == kInputPane) {
        inputFile = file;
        if (inputPane)
            inputPane->Invalidate();
    } else if (paneId == kOutputPane) {
        outputFile = file;
        if (outputPane)
            outputPane->Invalidate();
    } else {
        return;
    }
    force = true;
}

bool XmlInterfaceWindow::Poll(int64_t nowMs)
{
    // Only a forced poll may run before kPollIntervalMs has passed; after a poll at 1000, a tick
    // at 1400 returns false unless forced and one at 1500 reads the dates. lastPollMs starts low
    // enough that the first poll gets through without overflow.
    if (!force && nowMs - lastPollMs < kPollIntervalMs)
        return false;
    lastPollMs = nowMs;
    double newInputDate = inputFile.GetModificationTime();
    double newOutputDate = outputFile.GetModificationTime();
    if (!force && !retry && newInputDate == inputDate && newOutputDate == outputDate)
        return false;
    // Without both files there is nothing to answer yet; a file dropped later forces the run.
    if (inputFile.IsEmpty() || outputFile.IsEmpty()) {
        // force is cleared so a missing path does not keep every tick past the interval retrying;
        // setting the missing file through SetFile forces the run again.
        force = false;
        return false;
    }
    (void)Execute();
    return true;
}

XmlRunResult XmlInterfaceWindow::Execute()
{
    // Both flags are cleared first and ShowFailure sets retry again if this run fails. The input
    // date is taken before reading, so a change made while the answer is written differs from it
    // at the next poll.
    force = false;
    retry = false;
    failureMessages.clear();
    inputDate = inputFile.GetModificationTime();
    FileTextReader reader;
    if (inputFile.IsEmpty() || !OpenXmlRequestFile(reader, inputFile)) {
        ShowFailure(message::kXmlRequestUnreadable, inputFile);
        return XmlRunResult::requestUnreadable;
    }
    // An empty output path counts as not written; the request reader is closed either way.
    bool written = !outputFile.IsEmpty() && WriteXmlInterfaceOutputFile(GetBase(), reader, inputFile, outputFile);
    reader.Close();
    if (!written) {
        // The old answer file is as it was: scanning it would report its errors, or none, as if
        // they were this run's.
        ShowFailure(message::kXmlAnswerNotWritten, outputFile);
        return XmlRunResult::answerNotWritten;
    }
    // The output date is recorded only after a successful write, so the window's own write does
    // not look like a change at the next poll.
    outputDate = outputFile.GetModificationTime();
    ScanOutput();
    // ScanOutput calls ShowFailure when it cannot reopen the answer, which sets retry and makes
    // this run report answerNotWritten.
    return retry ? XmlRunResult::answerNotWritten : XmlRunResult::answered;
}

void XmlInterfaceWindow::ScanOutput()
{
    // Collects the text of every non-empty "error" element in file order, joined by CR: elements
    // "A" and "B" give "A\rB". Reading stops at the first pending error, whose message becomes the
    // result when no error element was found; the pending error is cleared in every case.
    std::string errors;
    FileTextReader reader;
    if (!reader.Open(outputFile.CStr())) {
        ShowFailure(message::kXmlAnswerNotWritten, outputFile);
        return;
    }
    String text;
    while (!IsErrorPending() && reader.NextMarkupToken()) {
        if (!reader.IsTag("error") || reader.IsEmptyOrEndTag())
            continue;
        if (!reader.ReadElementContent(text))
            continue;
        if (!errors.empty())
            errors += '\r';
        errors += text.CStr();
    }
    reader.Close();
    if (!errors.empty()) {
        SetResult(std::move(errors), kColourRed);
        if (IsVisible())
            Activate();
    } else if (IsErrorPending() && GetPendingError().message.code > 0) {
        String pending;
        GetPendingError().message.Format(pending);
        SetResult(pending.CStr(), kColourRed);
    } else {
        SetResult(LoadText(text::kXmlNoErrors), kColourGreen);
    }
    ClearError();
}

void XmlInterfaceWindow::ShowFailure(int32_t fallback, const FilePath& file)
{
    // The result always starts with the fallback text naming the file's display name, followed by
    // the pending reason when there is one; failureMessages holds the same messages in the same
    // order.
    Message message;
    message.code = fallback;
    String name;
    file.GetDisplayFileName(name);
    message.AddText(name.CStr());
    String text;
    message.Format(text);
    std::string result = text.CStr();
    failureMessages.assign(1, message);
    // The reason the file system gave, when it gave one.
    if (IsErrorPending() && GetPendingError().message.code > 0) {
        String reason;
        GetPendingError().message.Format(reason);
        result += '\r';
        result += reason.CStr();
        failureMessages.push_back(GetPendingError().message);
    }
    ClearError();
    retry = true;
    SetResult(std::move(result), kColourRed);
}

void XmlInterfaceWindow::SetResult(std::string text, int32_t colour)
{
    resultText = std::move(text);
    resultColour = colour;
    Invalidate();
}

void XmlInterfaceWindow::Draw()
{
    DocumentWindow::Draw();
    DrawTextById(XmlWindowRect(6, 18, 134, 16), text::kXmlReadDocumentation);
    DrawTextById(XmlWindowRect(6, 82, 134, 16), text::kXmlDropInputFile);
    DrawTextById(XmlWindowRect(6, 132, 134, 16), text::kXmlDropOutputFile);
    if (resultText.empty())
        return;
    SetForeColorMix(resultColour, kColourBlack);
    // One line per error: the result keeps them apart with CR.
    int32_t top = 170;
    size_t start = 0;
    // Each CR-separated piece gets a 16-pixel row starting at y 170, so "A\rB" draws A at 170 and
    // B at 186; the loop ends once start moves past the end of the text.
    while (start <= resultText.size()) {
        size_t end = resultText.find('\r', start);
        if (end == std::string::npos)
            end = resultText.size();
        DrawTextInBox(XmlWindowRect(26, top, 270, 16), resultText.substr(start, end - start).c_str());
        top += 16;
        start = end + 1;
    }
    ApplyViewColors();
}

}  // namespace vek
