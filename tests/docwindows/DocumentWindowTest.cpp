// DocumentWindowTest: the list of open document windows, title numbering, the owner rule, log lines,
// closing the windows of a base, the formatting helpers, and files dropped on a window.
#include "docwindows/DocumentWindow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "basewindows/status/BaseStatusWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "foundation/strings/String.h"
#include "gui/TransferData.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/dimensions/Component.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

const OriginSize kFrame{40, 40, 200, 300};

class TestWindow final : public DocumentWindow {
public:
    // The frame is fixed and the flag decides, for the test's whole life, whether CanClose
    // refuses; it can be changed later through the public field.
    TestWindow(DocumentKind kind, Base* base, bool refuse = false)
        : DocumentWindow(kind, kFrame, base, WindowOpen::Shown), refuseToClose(refuse)
    {
        // Construction is finished here, in the most derived constructor, so the overrides below
        // are already in effect when it runs; the destructor likewise calls PrepareDestruction
        // before the DocumentWindow destructor starts.
        FinishConstruction();
    }
    ~TestWindow() override { PrepareDestruction(); }
    // A result of 0 refuses the close, and CloseWindowsOfBase treats it that way; otherwise the
    // window follows the ordinary DocumentWindow rule.
    int32_t CanClose(CloseMode mode) override { return refuseToClose ? 0 : DocumentWindow::CanClose(mode); }
    // It counts only kBroadcastCode and still hands every notice to DocumentWindow::BaseChanged,
    // so the window's own handling runs as usual.
    void BaseChanged(const ChangeNotification& notification) override
    {
        if (notification.record.code == kBroadcastCode)
            ++broadcastsHeard;
        DocumentWindow::BaseChanged(notification);
    }

    static constexpr int32_t kBroadcastCode = 2;  // the date style
    // It is public so a test can let a refusing window close on a second attempt.
    bool refuseToClose;
    int32_t broadcastsHeard = 0;
};

// An untitled window takes the lowest number no other open window holds. After `two` closes, the
// next untitled window gets 2 again, not 4.
TEST(DocumentWindow, UntitledWindowsTakeTheLowestFreeNumber)
{
    MainApplication application;
    Base base(FilePath(), 1);
    // Titles are compared through this loaded stem plus a blank, so the expected strings follow
    // whatever text id 2547 holds.
    const std::string stem = std::string(LoadText(2547)) + " ";
    auto one = std::make_unique<TestWindow>(DocumentKind::CardsAnalysis, &base);
    auto two = std::make_unique<TestWindow>(DocumentKind::CardsAnalysis, &base);
    auto three = std::make_unique<TestWindow>(DocumentKind::CardsAnalysis, &base);
    // With no parent window, SetWindowTitle numbers the windows in turn, giving 1, 2 and 3.
    for (TestWindow* w : {one.get(), two.get(), three.get()})
        w->SetWindowTitle(nullptr);
    EXPECT_EQ(one->Title(), stem + "1");
    EXPECT_EQ(two->Title(), stem + "2");
    EXPECT_EQ(three->Title(), stem + "3");
    // The base's status window came first, with the base.
    DocumentWindow* status = BaseStatusWindow::Find(base);
    ASSERT_NE(status, nullptr);
    // The list of open windows runs in opening order, and the status window, made with the base,
    // leads it.
    EXPECT_EQ(DocumentWindow::First(), status);
    EXPECT_EQ(status->NextOpenWindow(), one.get());
    EXPECT_EQ(one->NextOpenWindow(), two.get());
    // Destroying the window unlinks it, so `one` is then followed directly by `three`.
    two.reset();
    EXPECT_EQ(one->NextOpenWindow(), three.get());
    TestWindow again(DocumentKind::CardsAnalysis, &base);
    again.SetWindowTitle(nullptr);
    EXPECT_EQ(again.Title(), stem + "2");

    TestWindow child(DocumentKind::LinesAnalysis, &base);
    // A child titled after a parent takes the parent's title, " >> " and text 2548, with no number
    // of its own.
    child.SetWindowTitle(one.get());
    EXPECT_EQ(child.Title(), stem + "1 >> " + LoadText(2548));
}

TEST(DocumentWindow, FindWindowOfObject)
{
    MainApplication application;
    Base base(FilePath(), 1);
    TestWindow none(DocumentKind::Subset, &base);
    int object = 0;
    // `none` shows no object, so a null lookup must not match it just because its object is also
    // null.
    EXPECT_EQ(FindWindowOfObject(nullptr), nullptr) << "windows without an object are not a match for null";
    TestWindow showing(DocumentKind::Subset, &base);
    showing.SetShownObject(&object, nullptr);
    EXPECT_EQ(FindWindowOfObject(&object), &showing);
}

TEST(DocumentWindow, ABroadcastReachesEveryWindowOnce)
{
    MainApplication application;
    Base first(FilePath(), 1);
    Base second(FilePath(), 2);
    TestWindow ofFirst(DocumentKind::CardsAnalysis, &first);
    TestWindow ofSecond(DocumentKind::Subset, &second);
    TestWindow withoutBase(DocumentKind::XmlInterface, nullptr);
    // Both bases' windows and the window with no base must each count exactly one notice, so a
    // broadcast is neither restricted to a base nor delivered twice.
    BroadcastChange(ChangeRecord(TestWindow::kBroadcastCode, nullptr));
    for (const TestWindow* w : {&ofFirst, &ofSecond, &withoutBase})
        EXPECT_EQ(w->broadcastsHeard, 1) << w->Title();
}

TEST(DocumentWindow, OwnerIsTheStatusWindowOnlyWhenSeveralBasesAreOpen)
{
    MainApplication application;
    Base first(FilePath(), 1);
    BaseStatusWindow* status = BaseStatusWindow::Find(first);
    ASSERT_NE(status, nullptr);
    status->SetTitle("first");
    TestWindow analysis(DocumentKind::CardsAnalysis, &first);
    analysis.SetWindowTitle(nullptr);
    // With only one base open, the window has no owner.
    EXPECT_EQ(analysis.Owner(), nullptr);
    Base second(FilePath(), 2);
    ChangeNotification opened{ChangeRecord(kChangeBaseOpened, &second), nullptr};
    // The opening of a second base is posted by hand to the first base's windows only; after it
    // the status window owns them, and the platform title gains the status title and ": ".
    NotifyWindowsOfBase(opened, &first);
    EXPECT_EQ(analysis.Owner(), status);
    EXPECT_EQ(analysis.PlatformTitle(), "first: " + analysis.Title());
    EXPECT_EQ(status->Owner(), nullptr) << "the status window has no owner";
}

TEST(DocumentWindow, CloseWindowsOfBaseKeepsTheStatusWindowAndStopsAtARefusal)
{
    MainApplication application;
    Base base(FilePath(), 1);
    Base other(FilePath(), 2);
    // Each base made its status window.
    DocumentWindow* status = BaseStatusWindow::Find(base);
    DocumentWindow* otherStatus = BaseStatusWindow::Find(other);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(otherStatus, nullptr);
    // Six windows are open now: two status windows and four test windows. Only `foreign` is
    // deleted by the test itself.
    new TestWindow(DocumentKind::CardsAnalysis, &base);
    auto* refusing = new TestWindow(DocumentKind::Card, &base, true);
    auto* later = new TestWindow(DocumentKind::Macro, &base);
    auto* foreign = new TestWindow(DocumentKind::Macro, &other);
    // The walk closes the first window, stops at the refusal and reports false, so 6 windows
    // become 5 and `later` stays open.
    EXPECT_FALSE(CloseWindowsOfBase(base, CloseMode::Normal));
    EXPECT_EQ(DocumentWindow::OpenCount(), 5) << "the first closed, the refusing one and those after it stay";
    refusing->refuseToClose = false;
    // With the refusal lifted, the refusing window and `later` close, but the status window stays.
    // That leaves status, otherStatus and foreign, in that order.
    EXPECT_TRUE(CloseWindowsOfBase(base, CloseMode::Normal));
    EXPECT_EQ(DocumentWindow::First(), status);
    EXPECT_EQ(status->NextOpenWindow(), otherStatus);
    EXPECT_EQ(otherStatus->NextOpenWindow(), foreign);
    (void)later;
    delete foreign;
}

TEST(DocumentWindow, OpeningAndClosingWriteLogLines)
{
    std::string folder = (std::filesystem::temp_directory_path() / "vek-docwindow-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it gets the string's writable buffer.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string log = folder + "/log.txt";
    {
        MainApplication application;
        Base base(FilePath(), 1);
        base.SetLogFile(log.c_str(), LogFileOpen::Replace);
        {
            auto window = std::make_unique<TestWindow>(DocumentKind::CardsAnalysis, &base);
            window->SetTitle("Sales");
            // The line is built from the kind's name and the title, which gives `Calculated cards
            // analysis "Sales"`.
            window->LogCalculated();
            TestWindow status(DocumentKind::BaseStatus, &base);  // no kind name: no line
        }
        base.SetLogFile("", LogFileOpen::Append);
    }
    // The whole file is read in binary mode, so line ends reach the search unchanged.
    std::ifstream in(log, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Calculated cards analysis \"Sales\""), std::string::npos) << text;
    EXPECT_NE(text.find("Closed cards analysis \"Sales\""), std::string::npos) << text;
    EXPECT_EQ(text.find("base status"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// Regression: a window whose close was deferred past its base's end logged "Closed" through the freed
// base. The base's closing notice now leaves the window nothing to reach it by.
TEST(DocumentWindow, AWindowThatOutlivesItsBaseClosesWithoutIt)
{
    std::string folder = (std::filesystem::temp_directory_path() / "vek-docwindow-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    MainApplication application;
    auto base = std::make_unique<Base>(FilePath(), 1);
    base->SetLogFile((folder + "/log.txt").c_str(), LogFileOpen::Replace);
    auto window = std::make_unique<TestWindow>(DocumentKind::CardsAnalysis, base.get());
    // The order matters: the base ends first, while the window is still open, and its closing
    // notice has to detach the window.
    base.reset();
    window.reset();  // under the address sanitizer, any use of the freed base fails here
    std::filesystem::remove_all(folder);
}

TEST(DocumentWindow, FormatByteSize)
{
    struct Case {
        int64_t bytes;
        const char* number;
        int32_t unit;
    };
    // Worked cases: 10239 / 1024 ≈ 9.999 shows as "10.0" with one decimal, while 10240 / 1024 = 10
    // shows as "10". The unit moves up only at 1000 × 1024, so 1023999 is "1000" and 1024000 is
    // "1.0" of the next unit. Note that 0 takes the same unit as 1023, not the one 999 takes.
    const Case cases[] = {
        {0, "0", 3148},          {999, "999", 3147},       {1023, "1.0", 3148},          {10239, "10.0", 3148},
        {10240, "10", 3148},     {1023999, "1000", 3148},  {1024000, "1.0", 3149},       {104857600, "100", 3149},
        {1073741824, "1.00", 3150}, {10737418240, "10.0", 3150}, {107374182400, "100", 3150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        String text;
        FormatByteSize(text, c.bytes);
        EXPECT_EQ(std::string(text.CStr()), std::string(c.number) + " " + LoadText(c.unit));
    }
    String negative;
    FormatByteSize(negative, -1);
    // A negative size gives just "-".
    EXPECT_STREQ(negative.CStr(), "-");
}

TEST(DocumentWindow, ColourNamesAndRequestItems)
{
    EXPECT_STREQ(GetColourName(13), LoadText(2412));
    EXPECT_EQ(GetColourName(1), nullptr);
    EXPECT_EQ(GetItemIdOfRequest(15, 4, 0), 5);
    EXPECT_EQ(GetItemIdOfRequest(37, 0, 3), 70);
    EXPECT_EQ(GetItemIdOfRequest(62, 0, 0), 3133);
    EXPECT_EQ(GetItemIdOfRequest(14, 0, 0), 0);
}

TEST(DocumentWindow, AskTruncateTextUnattendedCutsNothing)
{
    std::string text = "ABCDE";
    // The window is null, so no one is asked. A text over the limit is then left whole and the
    // call returns false.
    EXPECT_FALSE(AskTruncateText(text, 3, nullptr)) << "nobody agreed to cut it";
    EXPECT_EQ(text, "ABCDE");
    std::string fits = "ABC";
    EXPECT_TRUE(AskTruncateText(fits, 3, nullptr));
    // Clearing here means no pending error carries over into later tests.
    ClearError();
}

// A text base as the program writes it, CR line ends.
std::string TextBaseFile(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (std::string_view line : lines) {
        // A CR follows every line, including the last one.
        text += line;
        text += '\r';
    }
    return text;
}

// The second dimension's components in pre-order, "code text" each, with the card count.
std::string BasePicture(const Base& base)
{
    const RecordPool& pool = base.ComponentPool();
    Component* root = base.Root(1);
    std::string picture = std::to_string(base.CardCount()) + " cards:";
    int32_t depth = 0;
    // The walk starts at the root and ends when it comes back to it, so the root itself is never
    // pictured. Depth is updated by each step but never read.
    for (Component* c = root->NextInSubtreeWithDepth(pool, root, depth); c != root;
         c = c->NextInSubtreeWithDepth(pool, root, depth))
        picture += std::string(" ") + (c->code ? c->code : "") + "/" + (c->text ? c->text : "");
    return picture;
}

class MessageCodes final : public MessageHandler {
public:
    // Each message's code is recorded, and the answer is the message's own default, so nothing
    // waits for input.
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    int32_t IsUnattended() override { return 1; }
    std::vector<int32_t> codes;
};

// A file dropped anywhere on a document window is merged into the window's base as the Import command
// reads it; one that cannot be read is reported, and the base stays as it was.
TEST(DocumentWindow, AFileDroppedOnTheWindowIsMergedIntoItsBase)
{
    MainApplication application;
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("dropped-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "dropped.vkx").string();
    const std::string damaged = (folder / "damaged.vkx").string();
    std::ofstream(good, std::ios::binary) << TextBaseFile({"##VEK-Text\t121122", "", "##Dimension\t2", "B\tBeta", "",
                                                           "##Cards", "C240102-001\tDropped", "G", "L5\t\tB", "",
                                                           "##End"});
    // A line without its amount, after a component and a card that the failed read must take back.
    std::ofstream(damaged, std::ios::binary) << TextBaseFile({"##VEK-Text\t121122", "", "##Dimension\t2", "N\tNew",
                                                              "", "##Cards", "C240101-001\tNew", "G", "L5\t\tN",
                                                              "C240102-001", "L"});
    // Both the window's base and its twin start from the same component A, so their pictures can
    // be compared.
    auto fill = [](Base& base) { ASSERT_NE(base.AddComponent(1, "A", "Alpha", nullptr), nullptr); };
    struct Case {
        const char* what;
        std::string path;
        bool merged;
    };
    const Case cases[] = {
        {"a base file", good, true},
        {"a damaged base file", damaged, false},
        {"a file that is not there", (folder / "missing.vkx").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Base base(FilePath(), 1);
        fill(base);
        const std::string before = BasePicture(base);
        // What reading the file into a base alike gives, for comparison.
        Base twin(FilePath(), 1);
        fill(twin);
        // The twin is read directly, without the window, and its pending error code is kept. It is
        // then cleared so that the drop below starts with no error.
        const bool twinRead = ImportBaseFile(twin, FilePath(c.path), nullptr, 0);
        const int32_t twinCode = GetPendingError().message.code;
        ClearError();
        EXPECT_EQ(twinRead, c.merged);

        TestWindow window(DocumentKind::CardsAnalysis, &base);
        // The drop is aimed at this window. PostDrop only queues the package, and RunIdleTasks
        // delivers it.
        Application::SetCurrentDropWindow(&window);
        auto package = std::make_unique<TransferData>();
        package->AddFile(kTransferFile, FilePath(c.path));
        package->dropPoint = Point{100, 150};
        application.PostDrop(std::move(package));
        MessageCodes messages;
        application.RunIdleTasks();
        // The application lives across all the cases, so the count grows by one each time: the
        // damaged file, the second entry, expects 2.
        EXPECT_EQ(application.DropsDelivered(), 1 + int32_t(&c - cases));
        // The drop reports its failure itself, as a message, and leaves no error pending.
        EXPECT_FALSE(IsErrorPending());
        if (c.merged) {
            EXPECT_TRUE(messages.codes.empty());
            EXPECT_EQ(BasePicture(base), BasePicture(twin));
            EXPECT_EQ(BasePicture(base), "1 cards: A/Alpha B/Beta");
        } else {
            EXPECT_EQ(messages.codes, std::vector<int32_t>{twinCode}) << "reported as the reading reports it";
            // An unchanged picture means the component N and the card read from the damaged file
            // before its failure were taken back.
            EXPECT_EQ(BasePicture(base), before);
        }
        if (c.path == damaged) {
            EXPECT_EQ(twinCode, message::kBaseFileDamaged);
        }
        // The file is merged into the window's base, never opened as a base with its own path.
        EXPECT_EQ(Base::FirstBase() != nullptr && Base::FirstBase()->Path().Text() == c.path, false)
            << "the file was not opened as a base of its own";
        Application::SetCurrentDropWindow(nullptr);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vek
