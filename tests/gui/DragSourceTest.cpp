// DragSourceTest: what a package offers when it is dragged out of the program.
#include "gui/DragSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/TransferData.h"
#include "platform/FilePath.h"

namespace vek {
namespace {

struct Item {
    uint32_t type;
    const char* value;  // the text, or the path of a file or folder
};

TEST(DragSource, TheOfferIsTheTextAndTheLinkOrElseTheFiles)
{
    struct Case {
        const char* what;
        std::vector<Item> items;  // added in order: the last is the newest
        DragOffer offer;
    };
    const Case cases[] = {
        {"text alone", {{kTransferText, "r1c1"}}, {"r1c1", "", {}}},
        {"text and link", {{kTransferText, "a\tb"}, {kTransferLinkText, "a\tb"}}, {"a\tb", "a\tb", {}}},
        {"the newest text counts", {{kTransferText, "old"}, {kTransferText, "new"}}, {"new", "", {}}},
        {"a file beside a text sends the text alone", {{kTransferFile, "/tmp/a.vek"}, {kTransferText, "x"}}, {"x", "", {}}},
        {"files and folders alone go, newest first",
         {{kTransferFile, "/tmp/a.vek"}, {kTransferFolder, "/tmp/b"}},
         {"", "", {"/tmp/b", "/tmp/a.vek"}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferData package;
        for (const Item& item : c.items) {
            if (item.type == kTransferFile || item.type == kTransferFolder)
                package.AddFile(item.type, FilePath(item.value));
            else
                package.AddText(item.type, item.value);
        }
        EXPECT_EQ(DragOfferOf(package), c.offer);
    }
}

}  // namespace
}  // namespace vek
