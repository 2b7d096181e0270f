// ExampleBaseTest: the example base that comes with the program, as a newcomer meets it: it opens
// without a message and with its first analysis beside its status window, every macro runs and every
// template computes, each without a message. Its only macro once failed: its `openTemplate` named the
// template without quotes, so that only the last word ("month") was taken as the name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainApplication.h"
#include "docwindows/DocumentWindow.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/Message.h"
#include "foundation/messages/PendingError.h"
#include "foundation/strings/String.h"
#include "model/base/Base.h"
#include "model/base/ModelServices.h"
#include "model/named/Macro.h"
#include "model/templates/Template.h"
#include "model/templates/TemplateTree.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

// Every message reported while it lives, as its number and text.
class ReportedMessages final : public MessageHandler {
public:
    int32_t ShowMessage(const Message& message) override
    {
        String text;
        message.Format(text);
        texts.push_back(std::to_string(message.code) + " " + text.CStr());
        return message.answer;
    }
    std::vector<std::string> texts;
};

// The open window whose title is the text given.
bool HasWindowTitled(const std::string& title)
{
    for (DocumentWindow* window = DocumentWindow::First(); window != nullptr; window = window->NextOpenWindow()) {
        if (window->Title() == title)
            return true;
    }
    return false;
}

void CollectTemplates(Template& node, std::vector<Template*>& templates)
{
    for (Template* member = node.FirstChild(); member != nullptr; member = member->NextSibling()) {
        if (member->IsGroup())
            CollectTemplates(*member, templates);
        else
            templates.push_back(member);
    }
}

class ExampleBaseTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (Base* base = Base::FirstBase())
            delete base;
        ClearError();
    }

    MainApplication application;
};

TEST_F(ExampleBaseTest, OpensWithItsFirstAnalysisAndEveryMacroAndTemplateRunsWithoutAMessage)
{
    ReportedMessages messages;
    Base* base = OpenBaseFile(FilePath(VEK_SOURCE_DIR "/tools/examples/example.vkx"), nullptr, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(messages.texts, std::vector<std::string>{});
    EXPECT_FALSE(IsErrorPending());
    // Its start-up command opened the first analysis; opening a window changes nothing of the base.
    EXPECT_EQ(DocumentWindow::OpenCount(), 2);
    EXPECT_TRUE(HasWindowTitled("Sales by month"));
    EXPECT_FALSE(base->IsModified());

    std::vector<std::string> macros;
    for (Macro* macro = base->Macros().First(); macro != nullptr; macro = macro->Next())
        macros.emplace_back(macro->GetName());
    EXPECT_FALSE(macros.empty());
    for (const std::string& name : macros) {
        SCOPED_TRACE(name);
        Macro* macro = base->Macros().Find(name.c_str());
        ASSERT_NE(macro, nullptr);
        EXPECT_TRUE(macro->Run());
        EXPECT_EQ(messages.texts, std::vector<std::string>{});
        EXPECT_FALSE(IsErrorPending());
    }

    std::vector<Template*> templates;
    CollectTemplates(base->Templates().Root(), templates);
    EXPECT_EQ(templates.size(), size_t(5));  // one of each kind
    for (Template* node : templates) {
        String path;
        node->GetPathName(path);
        SCOPED_TRACE(path.CStr());
        // As the commands open a window to compute it: hidden, and closed again.
        std::unique_ptr<TemplateWindowLink> window(base->Templates().Open(node, nullptr, 9));
        ASSERT_NE(window, nullptr);
        window->Recalculate(true);
        EXPECT_EQ(messages.texts, std::vector<std::string>{});
        EXPECT_FALSE(IsErrorPending());
    }
}

}  // namespace
}  // namespace vek
