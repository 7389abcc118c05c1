/*
 * Builds the main window's menu bar, tool bar and Action menu from static tables, and turns an
 * Edition's flags into lists of menu item names and tool bar keys to hide. Every menu, item and
 * button gets its table name as objectName, and every lookup goes by that name, so the tables and
 * FeatureSwitchesFor must use the same strings. BuildMainMenuBar has to run before
 * ApplyFeatureSwitches or FindMenuAction can find anything. FillActionMenu clears the menu first,
 * so it can be run again for another edition.
 */
#include "ui/main/MainCommands.h"

#include "script/ActionCodes.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace calvora {

namespace {

// Which flag decides whether an Action menu row is made.
enum class RowIf { Always, EditionIsNot4, EditionIsNot2 };

// One Action menu row: its caption, the action code it inserts, and the edition rule deciding
// whether it appears.
struct ActionRow {
    const char* caption;
    int16_t type;
    RowIf condition;
};

// The captions are the main window's own; for two types they differ from the script window's.
constexpr ActionRow kActionRows[] = {
    {"Play Greeting", ActionCode::PlayGreeting, RowIf::Always},
    {"Record Greeting", ActionCode::RecordGreeting, RowIf::Always},
    {"Get 1 Digit", ActionCode::Get1Digit, RowIf::Always},
    {"Get Digits", ActionCode::GetDigits, RowIf::Always},
    {"Play Digits", ActionCode::PlayDigits, RowIf::Always},
    {"Set Variable Value", ActionCode::SetVariableValue, RowIf::Always},
    {"Change Variable Value", ActionCode::ChangeVariableValue, RowIf::Always},
    {"Select Variable Value", ActionCode::VariableSelect, RowIf::Always},
    {"Leave Message", ActionCode::LeaveMessage, RowIf::Always},
    {"Ask & Check Mailbox Number", ActionCode::AskCheckMailbox, RowIf::Always},
    {"Ask & Check Password", ActionCode::AskCheckPassword, RowIf::Always},
    {"Process Mailbox", ActionCode::ProcessMailbox, RowIf::Always},
    {"Label", ActionCode::Label, RowIf::Always},
    {"Go To Label", ActionCode::GoToLabel, RowIf::Always},
    {"Supervised Transfer", ActionCode::SupervisedTransfer, RowIf::EditionIsNot4},
    {"Dial Number", ActionCode::DialNumber, RowIf::Always},
    {"Modem Transfer", ActionCode::ModemTransfer, RowIf::EditionIsNot2},
    {"Delay", ActionCode::Delay, RowIf::Always},
    {"Date/Time Select", ActionCode::DateTimeSelect, RowIf::Always},
    {"TimeStamp", ActionCode::TimeStamp, RowIf::Always},
    {"SQL Query", ActionCode::SqlQuery, RowIf::Always},
};
// Kept out of the table because FaxEnabled, not the edition code, decides it; it is always
// appended last.
constexpr ActionRow kReceiveFaxRow = {"Receive Fax", ActionCode::ReceiveFax, RowIf::Always};

// Maps a row's rule to a yes or no for the edition code; e.g. Supervised Transfer is left out for
// code 4 and Modem Transfer for code 2.
bool rowApplies(RowIf condition, int edition) {
    switch (condition) {
    case RowIf::Always:
        return true;
    case RowIf::EditionIsNot4:
        return edition != 4;
    case RowIf::EditionIsNot2:
        return edition != 2;
    }
    // Reached only for a value outside the three enumerators; such a row is shown.
    return true;
}

// One entry of a menu: an item, a separator ("-"), or a sub-menu's start and end.
struct MenuEntry {
    // Becomes the action's objectName, the key FindMenuAction and the hidden-item lists use.
    const char* name;
    const char* caption; // "-" for a separator
    // A key sequence text, or null for none.
    const char* shortcut;
    // Hidden at build time; ApplyFeatureSwitches can hide more but never shows these.
    bool designHidden;
};

// name goes on both the QMenu and its menu action, so FindMenuAction finds the menu itself by it.
struct MenuDef {
    const char* name;
    const char* caption;
    QList<MenuEntry> entries;
};

// The menu bar of the main window. Items defined hidden stay hidden: nothing shows them.
const QList<MenuDef>& menuDefs() {
    // Built once, on the first call, as a function-local static that lives for the rest of the
    // program.
    static const QList<MenuDef> defs = {
        {"CmenuFile",
         "&File",
         {{"CMenuFileNew", "&New Script", "Ctrl+N", false},
          {"und1", "-", nullptr, false},
          {"CMenuFileOpen", "&Open Script", "Ctrl+O", false},
          {"und2", "-", nullptr, false},
          // Ctrl+X is the editing key for Cut; Exit must not end the program on it.
          {"CmenuFileExit", "E&xit", "Ctrl+Q", false}}},
        {"mMessages", "Messages", {{"mViewMessages", "View Messages", nullptr, false}}},
        {"mEditor",
         "&Editor",
         {{"mOpenEditor", "Open Editor", nullptr, false},
          {"editorsep", "-", nullptr, true},
          {"mConvertWaveFiles", "Convert Wave Files", nullptr, true}}},
        {"mFax",
         "&Fax",
         {{"mSendFax", "&Send a Fax", nullptr, false}, {"mReceiveFax", "&Receive a Fax", nullptr, true}}},
        {"mphonebook", "Phone Book", {{"mopenphonebook", "Open Phone Book", nullptr, false}}},
        {"mSetup",
         "&Setup",
         {{"mAddMailbox", "Add Mailbox", nullptr, false},
          {"mEditMailbox", "Edit Mailbox", nullptr, false},
          {"mDeleteMailbox", "Delete Mailbox", nullptr, false},
          {"separor", "-", nullptr, false},
          {"mSetupMessages", "Messages", nullptr, false},
          {"mSetupFax", "Fax", nullptr, false},
          {"mSetupModem", "Devices", nullptr, false},
          {"mSetupPhoneBook", "Phone Book", nullptr, true},
          {"mShowStatusWindow", "Show StatusWindow", nullptr, false},
          {"mAutoload", "Auto Load / Auto Activate", nullptr, false},
          {"mCallerID", "Caller ID", nullptr, false},
          {"mSetupDialer", "Dialer", nullptr, false},
          {"mNetworkSetup", "&Network", nullptr, true}}},
        {"mWindow",
         "&Window",
         {{"mWindowCascade", "&Cascade", nullptr, false},
          {"mWindowTileHorizontal", "Tile &Horizontal", nullptr, false},
          {"mWindowTileVertical", "Tile &Vertical", nullptr, false},
          {"mWindowIcons", "&Arrange Icons", nullptr, false}}},
        {"mHelp",
         "Help",
         {{"mHelpHelp", "Help Index", nullptr, false},
          {"mHelpAbout", "About This Product", nullptr, false},
          {"mShowTips", "Show Tips", nullptr, false}}},
        {"mAction", "Action", {}},
    };
    return defs;
}

// key becomes the button's objectName for FindButton and hideButtons; an empty toolTip means none.
struct ButtonDef {
    const char* text;
    const char* key;
    const char* toolTip;
};

constexpr ButtonDef kButtons[] = {
    {"New", "buttonnew", "New Script"},
    {"Open", "buttonopen", "Open a script"},
    {"ViewMsg", "buttonmessage", "Messages"},
    {"Editor", "buttoneditor", "Editor"},
    {"  Send Fax  ", "sendfax", "Send a Fax"},
    {"Recv Fax", "receivefax", "Receive a Fax"},
    {"PhoneBk", "phonebook", "Phone Book"},
    {"Dialer", "buttondialer", "Dialer"},
    {"Web", "buttonweb", ""},
    {"Setup", "buttonsetup", ""},
    {"Help", "buttonhelp", "Help"},
};

// Depth-first: each action is compared before its sub-menu is searched, and the first match wins;
// null when no name matches.
QAction* findIn(const QList<QAction*>& actions, const QString& name) {
    for (QAction* a : actions) {
        if (a->objectName() == name)
            return a;
        if (a->menu())
            if (QAction* inner = findIn(a->menu()->actions(), name))
                return inner;
    }
    return nullptr;
}

} // namespace

// Table order is kept, with Receive Fax appended when fax is enabled; e.g. code 2 with fax gives
// 20 of the 21 table rows plus Receive Fax.
QList<ActionMenuItem> ActionMenuItems(const Edition& edition) {
    QList<ActionMenuItem> items;
    for (const ActionRow& row : kActionRows)
        if (rowApplies(row.condition, edition.code()))
            items.append({QString::fromLatin1(row.caption), row.type});
    if (edition.FaxEnabled)
        items.append({QString::fromLatin1(kReceiveFaxRow.caption), kReceiveFaxRow.type});
    return items;
}

FeatureSwitches FeatureSwitchesFor(const Edition& e) {
    FeatureSwitches s;
    // Skips names already listed, since mCallerID can come from both the voice flag and the caller
    // ID flag.
    const auto hideItems = [&s](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (!s.hiddenMenuItems.contains(QLatin1String(n)))
                s.hiddenMenuItems << QString::fromLatin1(n);
    };
    // Appends without that check; no key is listed twice by the branches below.
    const auto hideButtons = [&s](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            s.hiddenButtons << QString::fromLatin1(k);
    };
    if (!e.FaxEnabled) {
        hideItems({"mSetupFax", "mFax"});
        hideButtons({"sendfax", "receivefax"});
        // Devices setup is hidden only when fax and voice are both off.
        if (!e.VoiceEnabled)
            hideItems({"mSetupModem"});
    }
    if (!e.VoiceEnabled) {
        // The File menu separators und1 and und2 and the Setup separator go with the items they
        // divide.
        hideItems({"CMenuFileNew", "CMenuFileOpen", "und1", "und2", "mAutoload", "mCallerID", "mAddMailbox",
                   "mEditMailbox", "mDeleteMailbox", "separor", "mShowStatusWindow"});
        hideButtons({"buttonnew", "buttonopen"});
    }
    if (!e.PhoneBookEnabled) {
        hideItems({"mphonebook"});
        hideButtons({"phonebook"});
    }
    // The one switch besides hiding: loadDialer is returned for the caller to act on.
    if (e.DialerEnabled) {
        s.loadDialer = true;
    } else {
        hideItems({"mSetupDialer"});
        hideButtons({"buttondialer"});
    }
    if (e.EditorDisabled) {
        hideItems({"mEditor"});
        hideButtons({"buttoneditor"});
    }
    // mCallerID may already be listed from the voice check; hideItems keeps one copy.
    if (!e.ExternalCallerIdEnabled)
        hideItems({"mCallerID"});
    return s;
}

// Each top menu's name goes on the QMenu and on its menu action, and separators get their entry
// names too, so all of them can be hidden by name.
void BuildMainMenuBar(QMenuBar* bar) {
    for (const MenuDef& def : menuDefs()) {
        QMenu* menu = bar->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(def.name));
        for (const MenuEntry& entry : def.entries) {
            QAction* action = QLatin1String(entry.caption) == QLatin1String("-")
                                  ? menu->addSeparator()
                                  : menu->addAction(QString::fromLatin1(entry.caption));
            action->setObjectName(QString::fromLatin1(entry.name));
            if (entry.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
            if (entry.designHidden)
                action->setVisible(false);
        }
    }
    // These names must stay in menuDefs: the action found is used directly.
    FindMenuAction(bar, QStringLiteral("mShowStatusWindow"))->setCheckable(true);
    // Receive a Fax is also defined hidden, so it stays hidden and disabled.
    FindMenuAction(bar, QStringLiteral("mReceiveFax"))->setEnabled(false);
    // The Action menu is popped up by the script windows over their action tree, never from the bar.
    FindMenuAction(bar, QStringLiteral("mAction"))->setVisible(false);
}

// Buttons are added in table order; each key becomes the objectName FindButton looks for.
void BuildMainToolBar(QToolBar* toolBar) {
    for (const ButtonDef& def : kButtons) {
        QAction* action = toolBar->addAction(QString::fromLatin1(def.text));
        action->setObjectName(QString::fromLatin1(def.key));
        action->setToolTip(QString::fromLatin1(def.toolTip));
    }
}

void FillActionMenu(QMenu* actionMenu, const Edition& edition) {
    actionMenu->clear();
    const QList<ActionMenuItem> items = ActionMenuItems(edition);
    for (int i = 0; i < items.size(); ++i) {
        // "&" is a caption's own character here, not a shortcut mark.
        QAction* action = actionMenu->addAction(QString(items[i].caption).replace(u'&', QLatin1String("&&")));
        // All Action items share this objectName, so callers tell them apart by data and by index,
        // the position in the edition-filtered list, not in kActionRows.
        action->setObjectName(QStringLiteral("mInsertAction"));
        action->setData(items[i].tag());
        action->setProperty("index", i);
    }
}

// Names missing from the bar or tool bar are skipped. It only hides and never shows, so running it
// for a richer edition after a poorer one leaves those items hidden.
FeatureSwitches ApplyFeatureSwitches(QMenuBar* bar, QToolBar* toolBar, const Edition& edition) {
    const FeatureSwitches s = FeatureSwitchesFor(edition);
    for (const QString& name : s.hiddenMenuItems)
        if (QAction* a = FindMenuAction(bar, name))
            a->setVisible(false);
    for (const QString& key : s.hiddenButtons)
        if (QAction* a = FindButton(toolBar, key))
            a->setVisible(false);
    return s;
}

QAction* FindMenuAction(QMenuBar* bar, const QString& name) {
    return findIn(bar->actions(), name);
}

QMenu* FindMenu(QMenuBar* bar, const QString& name) {
    QAction* a = FindMenuAction(bar, name);
    // Null when no action has the name and also when the action found has no menu, such as a plain
    // item.
    return a ? a->menu() : nullptr;
}

// Searches only the tool bar's direct actions; the first match wins.
QAction* FindButton(QToolBar* toolBar, const QString& key) {
    for (QAction* a : toolBar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

} // namespace calvora
