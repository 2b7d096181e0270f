// ProgramCommands: the menu commands the application carries out itself with its dialogs and
// windows, before a command goes to the current base.
#pragma once

#include <cstdint>

namespace vek {

class Base;
class DocumentWindow;
class MenuItem;
class Window;

// Carries out a program command by the item's text number: 207 the preferences dialog; 2519 the
// copy options dialog; with a base, 2503 saves its templates to a file the user chooses, 2513 reads
// a file the user chooses into it (a base file, or a text file through its one import setup), 2543
// opens its options dialog and 2534 makes a new subset and opens its window. 1 when handled (also when
// the user cancelled), 0 when the command is not one of these.
int32_t DoProgramCommand(MenuItem& item, Base* base, Window* parent);

// Saves the base's templates, and nothing else of it, as a template file ("U" container) at a path
// the user chooses, proposed as text 4350 with ".vek" in the home folder. The base keeps its own
// path and its modified mark. False when cancelled or not written (the reason pending).
[[nodiscard]] bool SaveTemplatesAs(Base& base);

// The document window in front (the active window when it is a document window of the base), else null.
DocumentWindow* FrontDocumentWindow(const Base& base);
// Deletes the object of the front window when the command is the delete command that window offers
// (DocumentWindow::DeleteObjectCommand: 2535 a subset window's subset, 2538 a time scale editor's
// stored time scale). False when nothing was deleted.
bool DeleteFrontObject(Base& base, int32_t command);
// Enables the front window's delete command while it can delete its shown object.
void EnableFrontObjectItems(Base& base);

}  // namespace vek
