// DesktopDragSource: drags out of the program's windows through GTK.
#pragma once

#include <string>
#include <vector>

#include "gui/DragSource.h"

struct _GdkDragContext;

namespace vek {

class DesktopWindowSystem;

// The drag types offered, in the program's order of preference: the program's own link type
// ("application/x-vek-link"), UTF-8 text, and files and folders ("text/uri-list").
class DesktopDragSource final : public DragSource {
public:
    explicit DesktopDragSource(DesktopWindowSystem& system) : system(system) {}
    // Begins a GTK drag from the window's drawing area, with the outline as its icon; the data is
    // handed over when the drop target asks for it. A window not shown starts nothing.
    void StartDrag(Window& window, const Region& outline, const DragOffer& offer) override;

    // The drag under way (null when none) and the names of the types it offers.
    static _GdkDragContext* CurrentDrag();
    static std::vector<std::string> CurrentDragTypes();

private:
    DesktopWindowSystem& system;
};

}  // namespace vek
