// ExampleBaseCopy: the example base (tools/examples/example.vkx) read from a copy in a scratch folder,
// so that a test may change and save it; at the end every window and base is closed.
#pragma once

#include <string>

#include "docwindows/DocumentWindow.h"
#include "files/BaseFileTestSupport.h"
#include "files/basefiles/BaseFiles.h"
#include "foundation/messages/PendingError.h"
#include "model/base/Base.h"
#include "platform/FilePath.h"

namespace vek::test {

class ExampleBaseCopy {
public:
    // Null, with the reason pending, when the copy cannot be read.
    Base* Open()
    {
        const std::string copy = folder.Write(
            "example.vkx", ScratchFolder::ReadFileBytes(std::string(VEK_SOURCE_DIR) + "/tools/examples/example.vkx"));
        return OpenBaseFile(FilePath(copy), nullptr, 0);
    }
    static void CloseAll()
    {
        while (DocumentWindow* open = DocumentWindow::First())
            delete open;
        for (Base* open : OpenBases())
            delete open;
        ClearError();
    }

private:
    ScratchFolder folder;
};

}  // namespace vek::test
