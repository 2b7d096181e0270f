// AnalysisWindows: the window factory of the analysis kinds.
#pragma once

#include <cstdint>

namespace vek {

class Template;
class TemplateWindowLink;
enum class TemplateKind : int32_t;

// The window of a template through the window opener registered for its kind (the model's OpenTemplateWindow).
// Flags: 0x01 hidden; 2 bring an open window of the template forward; 4 open anew (an open window of
// the template is closed first); 8 skip the search for an open window; 16 drop a new window whose
// result is empty. Null for a kind without a window yet, and for an empty result dropped.
TemplateWindowLink* OpenAnalysisWindow(Template& node, int32_t flags);
// Whether templates of the kind have a window: the menus offer only what opens.
bool HasAnalysisWindow(TemplateKind kind);

// The window layer's start-up step: registers each analysis window as its kind's window opener in
// the model's kind registry (Service<TemplateKindRegistry>), which the analysis layer registered.
void RegisterAnalysisWindows();

}  // namespace vek
