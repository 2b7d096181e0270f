// PrintCommandTest: the command `print` without a display: the template's window opens hidden,
// computes, and prints into a PDF file beside the base, one PDF page for each page the window lays
// out; a long table breaks over several pages; a name the base does not have prints nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "docwindows/DocumentWindow.h"
#include "docwindows/table/TablePrintLayout.h"
#include "docwindows/table/TableWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "files/commands/CommandInterpreter.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/messages/TextIds.h"
#include "gui/PdfPrinting.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"
#include "support/PdfPages.h"

namespace vek {
namespace {

using test::ScratchFolder;

// The codes of the messages reported while it lives.
class PrintMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        codes.push_back(message.code);
        return message.answer;
    }
    std::vector<int32_t> codes;
};

class PrintCommandTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (Base* base = Base::FirstBase())
            delete base;
        ClearError();
    }

    // The example base with one more cards template that shows every card and line.
    Base* OpenExample()
    {
        std::string text = ScratchFolder::ReadFileBytes(VEK_SOURCE_DIR "/tools/examples/example.vkx");
        const std::string before = "#L\tBank account";
        const size_t at = text.find(before);
        EXPECT_NE(at, std::string::npos);
        text.insert(at, "#C\tAll cards\rP\tI,T,D2,D3,L,VA\r");
        Base* base = OpenBaseFile(FilePath(folder.Write("example.vkx", text)), nullptr, 0);
        EXPECT_NE(base, nullptr);
        return base;
    }

    // The pages the window of the template lays out on a PDF page.
    static int32_t PagesLaidOut(Base& base, const char* name)
    {
        std::unique_ptr<TemplateWindowLink> link(base.Templates().Open(base.FindTemplate(name), nullptr, 9));
        auto* window = dynamic_cast<TableWindow*>(link.get());
        if (window == nullptr)
            return -1;
        link->Recalculate(true);
        return int32_t(TablePrintLayout::Make(*window, window->GetPrintOptions(), kPdfPageRect.Width(),
                                              kPdfPageRect.Height(), 0)
                           .pages.size());
    }

    ScratchFolder folder;
    MainApplication application;
};

TEST_F(PrintCommandTest, ATemplatePrintsIntoAPdfBesideTheBase)
{
    struct Case {
        const char* command;
        const char* pdf;   // null: no file
        bool severalPages;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        // Its columns are as wide as their texts (they once spilled onto a second page with room to
        // spare); with the group column its group rows show their key in, they take a second page.
        {"print \"Sales by card\"", "Sales by card.pdf", true, {}},
        {"print \"All cards\"", "All cards.pdf", true, {}},
        {"print \"No such template\"", nullptr, false, {message::kNoSuchObject}},
        {"print", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Base* base = OpenExample();
        ASSERT_NE(base, nullptr);
        PrintMessages messages;
        const int32_t windowsBefore = DocumentWindow::OpenCount();
        RunCommandText(*base, c.command);
        EXPECT_EQ(messages.codes, c.codes);
        ClearError();
        if (c.pdf != nullptr) {
            const std::string name = std::string(c.pdf).substr(0, std::string(c.pdf).size() - 4);
            const int32_t expected = PagesLaidOut(*base, name.c_str());
            EXPECT_EQ(test::CountPdfPages(folder.Path(c.pdf)), expected);
            EXPECT_EQ(expected > 1, c.severalPages) << expected << " pages";
            std::filesystem::remove(folder.Path(c.pdf));
        }
        // The window was opened for the command only; the base's own windows stay.
        EXPECT_EQ(DocumentWindow::OpenCount(), windowsBefore);
        int32_t pdfs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
            pdfs += entry.path().extension() == ".pdf" ? 1 : 0;
        EXPECT_EQ(pdfs, 0);
        delete base;
    }
}

}  // namespace
}  // namespace vek
