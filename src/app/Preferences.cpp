// Preferences: the keys of the program's settings, read at start-up and written when they change, and
// the choices of the preferences dialog put in force.
#include "app/Preferences.h"

#include <algorithm>

#include "app/RecentFiles.h"
#include "app/web/WebService.h"
#include "docwindows/table/TableWindow.h"
#include "drawing/DrawingState.h"
#include "foundation/messages/LocalizedText.h"
#include "foundation/messages/TextSettings.h"
#include "foundation/numbers/PackedDate.h"
#include "foundation/strings/String.h"
#include "gui/Application.h"
#include "model/base/Base.h"
#include "model/base/ChangeRecord.h"
#include "model/templates/TemplateTree.h"
#include "model/base/ModelServices.h"
#include "platform/PreferenceStore.h"

namespace vek {

namespace {

ProgramSettings programSettings;

// Keys of the preferences files.
constexpr char kKeyLanguage[] = "Language";
constexpr char kKeyLanguageFromSystem[] = "LangFromSystem";
constexpr char kKeyCopyTable[] = "CopyTable";
constexpr char kKeyDateFormat[] = "Dateformat";
constexpr char kKeyAutoRecalc[] = "AutoRecalc";
constexpr char kKeyCheckFiles[] = "CheckFiles";
constexpr char kKeyColorPrint[] = "ColorPrint";
constexpr char kKeyPixFactor[] = "PixFactor";
constexpr char kKeyServeWeb[] = "ServeDuvODE";
constexpr char kKeyWebPort[] = "DuvodePort";
constexpr char kKeyWebAddress[] = "DuvodeAddress";
constexpr char kDefaultWebAddress[] = "127.0.0.1";
constexpr char kKeyRecentCount[] = "VEK5.RecentFile";
constexpr char kKeyRecentFullPaths[] = "RecentFullpaths";
constexpr char kKeyRecentSubmenu[] = "RecentSubmenu";

// The languages the program offers (every language whose catalog it carries), in the order its
// language popup lists them: English, then by their own names.
constexpr int32_t kOfferedLanguages[] = {0, 1, 2, 7, 4, 11, 6, 8, 3, 9, 10, 5, 12};

void ReadSharedKeys(const PreferenceStore& store, ProgramSettings& settings)
{
    (void)store.GetLanguage(kKeyLanguage, settings.language);
    String text;
    if (store.Contains(kKeyCopyTable)) {
        store.GetString(kKeyCopyTable, text);
        settings.copyTable = text.CStr();
    }
    store.GetString(kKeyDateFormat, text);
    if (text.Length() > 0)
        settings.dateFormat = text.CStr()[0];
}

void MarkOfferedLanguages()
{
    for (int32_t language : kOfferedLanguages)
        SetLanguageAvailable(language, true);
}

// The locale's language can be chosen only once the offered languages are marked.
void PutLanguageInForce(const ProgramSettings& settings)
{
    if (settings.languageFromSystem)
        SetLanguageAndCodePage();
    else
        SetUiLanguage(settings.language);
}

}  // namespace

ProgramSettings& Settings() { return programSettings; }

void SetLanguageFromPreferences()
{
    MarkOfferedLanguages();
    // The system code page follows the locale's language, as at every start.
    SetLanguageAndCodePage();
    ProgramSettings settings;
    PreferenceStore shared;
    shared.Open(kPreferencesDomain, 1);
    PreferenceStore user;
    user.Open(kPreferencesDomain, 0);
    (void)shared.GetLanguage(kKeyLanguage, settings.language);
    (void)user.GetLanguage(kKeyLanguage, settings.language);
    (void)user.GetBool(kKeyLanguageFromSystem, settings.languageFromSystem);
    PutLanguageInForce(settings);
}

void LoadPreferences()
{
    ProgramSettings& settings = programSettings;
    MarkOfferedLanguages();
    PreferenceStore shared;
    shared.Open(kPreferencesDomain, 1);
    PreferenceStore user;
    user.Open(kPreferencesDomain, 0);
    ReadSharedKeys(shared, settings);
    ReadSharedKeys(user, settings);
    (void)user.GetBool(kKeyLanguageFromSystem, settings.languageFromSystem);
    PutLanguageInForce(settings);
    (void)user.GetBool(kKeyAutoRecalc, settings.autoRecalc);
    TableWindow::SetAutomaticRecalculation(settings.autoRecalc);
    (void)user.GetBool(kKeyCheckFiles, settings.checkFiles);
    // Printing is in colour until the user's file says otherwise; the setting shows what prints.
    DrawingState& drawing = GetDrawingState();
    settings.colorPrint = drawing.colorPrint;
    if (user.GetBool(kKeyColorPrint, settings.colorPrint))
        drawing.colorPrint = settings.colorPrint;
    int32_t number = 0;
    if (user.GetInt(kKeyPixFactor, number) && number >= 1 && number <= 3) {
        settings.pixFactor = number;
        drawing.pixFactor = number;
    }
    (void)user.GetBool(kKeyServeWeb, settings.serveWeb);
    // A port beyond 65535 would be cut to another port by the socket layer.
    if (user.GetInt(kKeyWebPort, number) && number > 80 && number <= 65535)
        settings.webPort = number;
    if (user.Contains(kKeyWebAddress)) {
        String address;
        user.GetString(kKeyWebAddress, address);
        settings.webAddress = address.Length() > 0 ? address.CStr() : kDefaultWebAddress;
    }
    RecentFileList& recent = RecentFiles();
    if (user.GetInt(kKeyRecentCount, number))
        recent.count = std::clamp(number, 0, kRecentFileSlots);
    (void)user.GetBool(kKeyRecentFullPaths, recent.fullPaths);
    (void)user.GetBool(kKeyRecentSubmenu, recent.submenu);
    LoadRecentFiles(user);
    // What was read is in force: the date style of its letter (the language's without one), the
    // separators of the locale or the language, the copy settings of their text.
    PutDisplayDefaultsInForce(UiLanguage());
    if (!settings.copyTable.empty())
        ReadCopyTableSettings(settings.copyTable.c_str(), ProcessCopyTableSettings());
}

void SavePreferences()
{
    const ProgramSettings& settings = programSettings;
    const RecentFileList& recent = RecentFiles();
    PreferenceStore user;
    user.Open(kPreferencesDomain, 0);
    user.SetLanguage(kKeyLanguage, settings.language);
    user.SetBool(kKeyLanguageFromSystem, settings.languageFromSystem);
    if (settings.dateFormat != 0) {
        const char format[2] = {settings.dateFormat, '\0'};
        user.SetString(kKeyDateFormat, format);
    }
    user.SetBool(kKeyAutoRecalc, settings.autoRecalc);
    user.SetBool(kKeyCheckFiles, settings.checkFiles);
    user.SetInt(kKeyRecentCount, recent.count);
    user.SetBool(kKeyRecentFullPaths, recent.fullPaths);
    user.SetBool(kKeyRecentSubmenu, recent.submenu);
    user.SetBool(kKeyColorPrint, settings.colorPrint);
    user.SetInt(kKeyPixFactor, settings.pixFactor);
    user.SetBool(kKeyServeWeb, settings.serveWeb);
    user.SetInt(kKeyWebPort, settings.webPort);
    if (settings.webAddress != kDefaultWebAddress)
        user.SetString(kKeyWebAddress, settings.webAddress.c_str());
    // Closing writes the file through a temporary file renamed over it.
}

std::span<const int32_t> OfferedLanguages() { return kOfferedLanguages; }

namespace {

// The date style changed from `before`: the bases' defaults templates follow it, so that a new
// analysis writes dates as the program now does, and every base and window hears of it (change 2).
void TellDateStyleChanged(int32_t before)
{
    for (Base* base = Base::FirstBase(); base != nullptr; base = base->NextBase())
        base->Templates().FollowDateStyle(before, GetDateStyle());
    BroadcastChange(ChangeRecord(kChangeDateStyle, nullptr, DateStylePayload{before, GetDateStyle()}));
}

}  // namespace

void PutDisplayDefaultsInForce(int32_t language)
{
    // The windows hear of new separators as of a new date style: both change how figures read.
    const int32_t before = GetDateStyle();
    if (PutDisplayFormatsInForce(language, programSettings.dateFormat))
        TellDateStyleChanged(before);
}

void SetDateFormat(int32_t style)
{
    if (style < 0 || style >= kDateStyleCount || style == GetDateStyle())
        return;
    const int32_t before = GetDateStyle();
    SetDateStyle(style);
    TellDateStyleChanged(before);
}

PreferenceChoices CurrentPreferenceChoices()
{
    PreferenceChoices choices;
    choices.settings = programSettings;
    choices.dateStyle = GetDateStyle();
    const RecentFileList& recent = RecentFiles();
    choices.recentFiles = recent.count > 0;
    choices.recentFullPaths = recent.fullPaths;
    choices.recentSubmenu = recent.submenu;
    return choices;
}

void ApplyPreferences(const PreferenceChoices& choices)
{
    ProgramSettings& settings = programSettings;
    const ProgramSettings& chosen = choices.settings;
    settings.languageFromSystem = chosen.languageFromSystem;
    settings.language = chosen.language;
    const int32_t language = chosen.languageFromSystem ? LanguageFromBundle() : chosen.language;
    // The date style becomes the user's own once they change it to one other than the new
    // language's; left as it was, or as the language writes dates, it keeps following the language.
    // It and the separators are in force before the windows hear of the language, so that they lay
    // their columns out once, for the texts as they now read.
    if (settings.dateFormat != 0 ||
        (choices.dateStyle != GetDateStyle() && choices.dateStyle != ConventionsOfLanguage(language).dateStyle))
        settings.dateFormat = DateStyleLetter(std::clamp(choices.dateStyle, 0, kDateStyleCount - 1));
    PutDisplayDefaultsInForce(language);
    if (Application* application = Application::Get())
        application->SetLanguage(language);
    else
        SetUiLanguage(language);
    settings.autoRecalc = chosen.autoRecalc;
    TableWindow::SetAutomaticRecalculation(settings.autoRecalc);
    RecentFileList& recent = RecentFiles();
    recent.count = choices.recentFiles ? kRecentFileSlots : 0;
    recent.fullPaths = choices.recentFullPaths;
    recent.submenu = choices.recentSubmenu;
    RebuildRecentFilesMenu();
    settings.checkFiles = chosen.checkFiles;
    settings.colorPrint = chosen.colorPrint;
    settings.pixFactor = std::clamp(chosen.pixFactor, 1, 3);
    GetDrawingState().colorPrint = settings.colorPrint;
    GetDrawingState().pixFactor = settings.pixFactor;
    if (chosen.serveWeb != settings.serveWeb || chosen.webPort != settings.webPort) {
        settings.serveWeb = chosen.serveWeb;
        settings.webPort = chosen.webPort;
        (void)RestartWebService();  // a port that cannot be had has been reported
    }
}

namespace {

void GetUserPreferenceText(const char* key, String& value)
{
    PreferenceStore user;
    user.Open(kPreferencesDomain, 0);
    value.Truncate(0);
    user.GetString(key, value);
}

void SetUserPreferenceText(const char* key, const char* value)
{
    PreferenceStore user;
    user.Open(kPreferencesDomain, 0);
    user.SetString(key, value);
    if (std::string_view(key) == kKeyCopyTable)
        programSettings.copyTable = value;
}

}  // namespace

void RegisterPreferenceTextAccess()
{
    SetPreferenceTextAccess(PreferenceTextAccess{GetUserPreferenceText, SetUserPreferenceText});
}

}  // namespace vek
