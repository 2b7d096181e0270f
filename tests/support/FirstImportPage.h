// FirstImportPage: what an import setup window shows as it opens, checked the same way for both kinds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "editors/importpreview/ImportReaderPages.h"
#include "gui/Control.h"
#include "gui/lists/OutlineView.h"

namespace vek::test {

// The window shows the page of its outline's first node, which is `firstNode` and is chosen there,
// and none of the page's controls took the keyboard focus.
inline void ExpectFirstImportPageShown(ImportReaderPages& window, int32_t firstNode)
{
    ASSERT_NE(window.Outline(), nullptr);
    ASSERT_NE(window.Outline()->Root().firstChild, nullptr);
    EXPECT_EQ(window.Outline()->Root().firstChild->id, firstNode);
    EXPECT_EQ(window.ShownNode(), firstNode);
    ASSERT_NE(window.Outline()->SelectedNode(), nullptr);
    EXPECT_EQ(window.Outline()->SelectedNode()->id, firstNode);
    if (Control* focused = window.FocusedControl()) {
        EXPECT_FALSE(window.IsPageControl(*focused));
    }
}

}  // namespace vek::test
