// WindowOpen: how a document window opens.
#pragma once

#include <cstdint>

namespace vek {

// The bits combine. The model's open calls (TemplateTree::Open, Subset::OpenWindow, the info window)
// pass the same bits as plain numbers, which the window layer takes in through WindowOpenFromBits.
enum class WindowOpen : int32_t {
    Shown = 0,
    Hidden = 0x01,        // made without being shown: commands, the XML interface, web pages
    BringForward = 0x02,  // an open window of the object comes to the front
    Reopen = 0x04,        // an open window is opened anew (a subset's is put back as it was opened)
    NewWindow = 0x08,     // a new window even when one is open
    DropEmpty = 0x10,     // a new window whose result is empty goes again; it stays hidden meanwhile
};

constexpr WindowOpen operator|(WindowOpen a, WindowOpen b) { return WindowOpen(int32_t(a) | int32_t(b)); }
constexpr WindowOpen& operator|=(WindowOpen& a, WindowOpen b) { return a = a | b; }
// Whether any of the bits is set.
constexpr bool Has(WindowOpen flags, WindowOpen bits) { return (int32_t(flags) & int32_t(bits)) != 0; }
// The bits as the model passes them, and back.
constexpr WindowOpen WindowOpenFromBits(int32_t bits) { return WindowOpen(bits); }
constexpr int32_t WindowOpenBits(WindowOpen flags) { return int32_t(flags); }

}  // namespace vek
