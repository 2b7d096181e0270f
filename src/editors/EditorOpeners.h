// EditorOpeners: the one table of the windows that a base's menus and commands open on its objects.
#pragma once

#include <cstdint>
#include <span>

#include "model/base/ModelServices.h"  // BaseWindowKind

namespace vek {

class Base;

// Opens (or brings forward) the window of the kind on `object` of the base, whose type the kind's row
// names; a null object opens a new one. `argument` is the dimension of a dimension editor. False when
// no window opened (the reason pending when there was one).
using OpenEditorFunction = bool (*)(Base& base, void* object, int32_t argument);

struct EditorOpener {
    BaseWindowKind kind;
    OpenEditorFunction open;
};

// One row per kind of window that opens here; the kinds without a row have no window yet.
std::span<const EditorOpener> EditorOpeners();
// The kind's row; null when the kind has none.
const EditorOpener* FindEditorOpener(BaseWindowKind kind);
// Opens through the kind's row; false when the kind has none.
bool OpenEditor(BaseWindowKind kind, Base& base, void* object = nullptr, int32_t argument = 0);

}  // namespace vek
