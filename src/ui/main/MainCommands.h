#pragma once
// The main window's command set as data: its menus and toolbar buttons by name, the Action menu
// with one item per action type that can be inserted from the main window, and the feature
// switches that hide what an edition lacks. The main window builds its bar from these and finds
// each command by its name.
#include "base/Edition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace calvora {

// One item of the Action menu: its caption and the action type code it inserts.
struct ActionMenuItem {
    QString caption;
    int16_t actionType = 0;
    // The item's tag: the type code as plain decimal text.
    QString tag() const { return QString::number(actionType); }
};

// The Action menu's items for an edition, in menu order ("Receive Fax" last, when fax is on).
QList<ActionMenuItem> ActionMenuItems(const Edition& edition);

// What the feature switches do for an edition: the names of the menu items and menus, and the
// keys of the toolbar buttons, that they hide; and whether the dialer window is loaded.
struct FeatureSwitches {
    QStringList hiddenMenuItems;
    QStringList hiddenButtons;
    bool loadDialer = false;
};
FeatureSwitches FeatureSwitchesFor(const Edition& edition);

// Builds the main window's menus (each menu's and item's QAction named as the window names it,
// e.g. "CMenuFileNew", "mFax"; the Action menu "mAction" is built but the bar never shows it) and
// its toolbar buttons (each QAction named by its key, e.g. "buttonnew").
void BuildMainMenuBar(QMenuBar* bar);
void BuildMainToolBar(QToolBar* toolBar);

// Replaces the items of the Action menu with those of the edition; each item's data is its tag.
void FillActionMenu(QMenu* actionMenu, const Edition& edition);
// Hides the menu items and toolbar buttons the edition lacks; never shows anything.
FeatureSwitches ApplyFeatureSwitches(QMenuBar* bar, QToolBar* toolBar, const Edition& edition);

// A menu's or item's action by name, searched through the bar's menus; nullptr when missing.
QAction* FindMenuAction(QMenuBar* bar, const QString& name);
QMenu* FindMenu(QMenuBar* bar, const QString& name);
// A toolbar button's action by key; nullptr when missing.
QAction* FindButton(QToolBar* toolBar, const QString& key);

} // namespace calvora
