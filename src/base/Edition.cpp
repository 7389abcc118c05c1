/*
 * Builds an Edition for an edition code from a constant table with one row per code. forCode finds
 * the row whose code matches, falling back to the first row. It copies that row's titles and
 * feature flags and derives the help and tip file names from its application name. It then sets
 * the port count and network users by code, and turns the dialer off whenever more than one port
 * remains.
 */
#include "base/Edition.h"

namespace calvora {

namespace {

// The fixed part of one edition: titles, application name, the feature flags in the order the
// table lists them, and the main window mode.
struct Row {
    const char* code;
    const char* title;
    const char* subtitle;
    const char* appName; // also the stem of the help and tip files
    bool fax, voice, voiceMessages, phoneBook, dialer, editorDisabled, externalCid;
    MainWindowMode mode;
};

// Short names so that each table row reads as a column of Y and N flags.
constexpr bool Y = true;
constexpr bool N = false;

// One row per edition code. Edition 4 is the shipped build; the other rows give the behaviour of
// the other editions, with titles and application names of their own.
constexpr Row kRows[] = {
    {"4", "Calvora Advanced Telephony", "For Voice/Fax Modems", "qeltmodem", Y, Y, Y, Y, Y, N, Y,
     MainWindowMode::Shown},
    {"11", "Calvora Answer Phone", "", "qeltanswer", Y, Y, Y, Y, Y, Y, Y, MainWindowMode::LoadedHidden},
    {"3", "Calvora Voice and Fax", "", "qeltvoicefax", Y, Y, Y, Y, Y, N, Y, MainWindowMode::Shown},
    {"1", "Calvora Workstation", "", "qeltclient", N, N, N, N, N, Y, N, MainWindowMode::LoadedHidden},
    {"5", "Calvora Fax Server", "", "qeltfax", Y, Y, N, Y, Y, Y, Y, MainWindowMode::LoadedHidden},
    {"9", "Calvora Network Fax Server", "", "qeltnetfax", Y, Y, N, Y, Y, Y, Y, MainWindowMode::LoadedHidden},
    {"6", "Calvora Video Phone", "", "qeltvideo", N, Y, N, Y, Y, Y, N, MainWindowMode::HiddenThenDialer},
    {"7", "Calvora IP Phone", "", "qeltipphone", N, Y, N, Y, Y, Y, N, MainWindowMode::HiddenThenDialer},
    {"2", "Calvora Advanced Telephony", "for Dialogic Boards", "qeltdialogic", N, Y, Y, Y, N, N, Y,
     MainWindowMode::Shown},
    {"10", "Calvora Advanced Telephony", "for ISDN Boards", "qeltisdn", N, Y, Y, Y, N, N, Y,
     MainWindowMode::Shown},
    {"8", "Calvora H323", "H323 Edition", "qelth323", N, Y, Y, Y, N, N, Y, MainWindowMode::Shown},
};

// Workstation connections the network fax server offers.
constexpr int kNetworkFaxServerUsers = 10;

} // namespace

Edition Edition::forCode(const QString& code, int maxPorts) {
    // Starts at the first row, so an unknown code yields edition 4's row; a later matching row
    // replaces it.
    const Row* row = &kRows[0];
    for (const Row& r : kRows)
        if (code == QLatin1String(r.code))
            row = &r;
    Edition e;
    e.EditionCode = QString::fromLatin1(row->code);
    e.ProductTitle = QString::fromUtf8(row->title);
    e.ProductSubtitle = QString::fromUtf8(row->subtitle);
    e.RegAppName = QString::fromLatin1(row->appName);
    // For example, appName "qeltfax" gives "qeltfax.chm" and "qeltfax.tip".
    e.HelpFile = e.RegAppName + QStringLiteral(".chm");
    e.TipFile = e.RegAppName + QStringLiteral(".tip");
    e.WebUrl = QStringLiteral("https://www.calvora.example/");
    e.FaxEnabled = row->fax;
    e.VoiceEnabled = row->voice;
    e.VoiceMessagesEnabled = row->voiceMessages;
    e.PhoneBookEnabled = row->phoneBook;
    e.DialerEnabled = row->dialer;
    e.EditorDisabled = row->editorDisabled;
    e.ExternalCallerIdEnabled = row->externalCid;
    e.mainWindow = row->mode;
    // Code "1" gets 0 ports and code "4" always 4; others take maxPorts clamped to 1..4, so 7
    // gives 4 and 0 gives 1.
    e.MaxPorts = e.EditionCode == QLatin1String("1")   ? 0
                 : e.EditionCode == QLatin1String("4") ? 4
                                                       : int16_t(qBound(1, maxPorts, 4));
    e.NetworkUsers = e.EditionCode == QLatin1String("9") ? kNetworkFaxServerUsers : 0;
    // The dialer window exists only in a one-line configuration.
    if (e.MaxPorts > 1)
        e.DialerEnabled = false;
    return e;
}

} // namespace calvora
