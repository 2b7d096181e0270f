// StartWindow: the program's window while no base is open.
#pragma once

#include <cstdint>

#include "gui/Window.h"

namespace vek {

class StaticText;

// What a windowed run shows while no base is open (started without a file, or once the last base
// closed): on this desktop the menus live in windows, so without one nobody could open a base or
// quit. It holds the menu bar (File opens, makes and recalls bases; Preferences; Quit) and a line
// that says so. Closing it by itself ends the program, as quitting does; when a base opens, or the
// program quits, it goes without a word.
class StartWindow final : public Window {
public:
    static constexpr int16_t kWidth = 460;
    static constexpr int16_t kHeight = 64;

    StartWindow();
    ~StartWindow() override;

    // Closed by the user (its close box, Close Window), the program quits once the close is over;
    // dismissed (SetClosesProgram(false)), it closes as any window.
    int32_t CanClose(CloseMode mode) override;
    void SetClosesProgram(bool closes) { closesProgram = closes; }

    // The application's start window, or null.
    static StartWindow* Find();

    // The hint for the File menu as it stands: with Open Recent only when a recent file is there.
    void ShowHint();
    const StaticText& Hint() const { return *hintText; }

private:
    bool closesProgram = true;
    StaticText* hintText = nullptr;
};

// The start window follows the open bases: made when none is open, closed once one is. Nothing
// happens while a modal window runs or the program quits. A windowed run calls it at every idle tick.
void KeepStartWindow();

}  // namespace vek
