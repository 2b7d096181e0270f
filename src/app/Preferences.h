// Preferences: the program's settings, read from and written to the preferences store.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vek {

// The domain of the program's preferences: the user's own "VEK Preferences" and the shared
// "VEK Globals" (PreferenceStore::Open).
constexpr char kPreferencesDomain[] = "VEK/ZO";

// The settings the preferences keep. Defaults as a new user has them.
struct ProgramSettings {
    int32_t language = 0;          // "Language": the UI language, 0-12
    bool languageFromSystem = true;  // "LangFromSystem"
    std::string copyTable;           // "CopyTable": the copy settings' text, kept as read
    char dateFormat = 0;             // "Dateformat": 0 until one was read
    bool autoRecalc = true;          // "AutoRecalc"
    bool checkFiles = true;          // "CheckFiles"
    bool colorPrint = false;         // "ColorPrint"
    int32_t pixFactor = 2;           // "PixFactor": 1-3
    bool serveWeb = false;           // "ServeDuvODE"
    int32_t webPort = 7412;          // "DuvodePort": 81-65535
    std::string webAddress = "127.0.0.1";  // "DuvodeAddress": the IPv4 address the web service listens on
};

// The settings of this run.
ProgramSettings& Settings();

// Reads the settings: "Language" and "CopyTable" and "Dateformat" from the shared file, then from the
// user's (which overrides); the rest from the user's only; then the recent files. A value of the
// wrong form leaves the setting as it was; a port outside 81-65535 and a pixel factor outside 1-3 are
// ignored; a recent-file count above 8 becomes 8. The offered languages are marked, and the UI
// language set unless it is taken from the system.
void LoadPreferences();
// Puts the interface language of the preferences in force (the locale's when "LangFromSystem" is on),
// and the system code page of the locale's language. The program calls it before it reads its
// options, so that their faults are told in the user's language; LoadPreferences reads it again.
void SetLanguageFromPreferences();
// Writes the settings into the user's file (replaced whole, never in place).
void SavePreferences();

// The languages the program offers, in the order its language popup lists them.
std::span<const int32_t> OfferedLanguages();

// Puts in force how numbers and dates are shown where the user chose nothing: the separators of the
// locale that governs numbers when it names one, else those of the interface language; the date style
// of "Dateformat" when the user chose one, else the language's usual short date. Exports, copies and
// files that fix their own number forms keep them. The language is the interface language, or the
// one about to become it.
void PutDisplayDefaultsInForce(int32_t language);
// Sets the date style (0-7, the letters "STWFGHUV" of "Dateformat") and, when it differs from the
// current one, tells every open base and window (change 2). A style outside 0-7 changes nothing.
void SetDateFormat(int32_t style);

// What the preferences dialog edits: the settings, the date style, and the recent files' switch
// (on keeps 8 files, off none) and how their menu shows them.
struct PreferenceChoices {
    ProgramSettings settings;
    int32_t dateStyle = 0;
    bool recentFiles = true;
    bool recentFullPaths = false;
    bool recentSubmenu = true;
};
// The choices as the settings of this run stand.
PreferenceChoices CurrentPreferenceChoices();
// Makes the choices the settings of this run: the UI language (the system's when asked), the date
// style, the recent files and their menu, the print settings; the web service restarts only when its
// switch or port changed (a port it cannot have is reported and the service stays stopped). The
// "CopyTable" text is not the dialog's and is kept.
void ApplyPreferences(const PreferenceChoices& choices);

// Lets the copy settings read and write "CopyTable" in the user's preferences file.
void RegisterPreferenceTextAccess();

}  // namespace vek
