/*
 * Checks how the main window's menu bar and tool bar are built, how the Action menu is filled for
 * an edition, and which items the feature switches hide. Bars builds them in a fixed order: menu
 * bar, tool bar, Action menu items, then the switches. The tests then read visibility across the
 * whole menu tree and along the tool bar. A table of editions compares item counts, tags in order,
 * hidden names and the dialer flag; the other tests cover captions, refilling, keys and the rule
 * that switches only hide.
 */
#include "ui/main/MainCommands.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace calvora;

namespace {

// The main window's bar and toolbar as the main window builds them, with an edition applied.
struct Bars {
    // Members are initialised in declaration order, so window must come before bar and tools,
    // which are taken from it.
    QMainWindow window;
    QMenuBar* bar = window.menuBar();
    QToolBar* tools = window.addToolBar(QStringLiteral("Toolbar1"));
    FeatureSwitches switches;

    // FillActionMenu needs the "mAction" menu that BuildMainMenuBar creates, and the switches run
    // last so they act on the filled items.
    explicit Bars(const Edition& e) {
        BuildMainMenuBar(bar);
        BuildMainToolBar(tools);
        FillActionMenu(FindMenu(bar, QStringLiteral("mAction")), e);
        switches = ApplyFeatureSwitches(bar, tools, e);
    }
    // Collects the object names of every invisible action at any depth of the menu bar, in tree
    // order.
    QStringList hiddenItems() const {
        QStringList out;
        collect(bar->actions(), out);
        return out;
    }
    // Only the tool bar's own actions, in tool bar order; the test compares this list unsorted, so
    // its order counts.
    QStringList hiddenButtons() const {
        QStringList out;
        for (QAction* a : tools->actions())
            if (!a->isVisible())
                out << a->objectName();
        return out;
    }
    QList<QAction*> actionItems() const { return FindMenu(bar, QStringLiteral("mAction"))->actions(); }

private:
    // Recurses into every submenu, even one whose own action is hidden, but lists a nested action
    // only if it is itself invisible.
    static void collect(const QList<QAction*>& actions, QStringList& out) {
        for (QAction* a : actions) {
            if (!a->isVisible())
                out << a->objectName();
            if (a->menu())
                collect(a->menu()->actions(), out);
        }
    }
};

// Hidden by design in every edition: nothing ever shows these.
const QStringList kDesignHidden = {"editorsep",       "mConvertWaveFiles", "mReceiveFax",
                                   "mSetupPhoneBook", "mNetworkSetup",     "mAction"};

} // namespace

class MainCommandsTest : public test::CalvoraTest {};

TEST_F(MainCommandsTest, ActionMenuAndHiddenCommandsPerEdition) {
    const struct {
        const char* code;
        int lines;
        int items;
        // For edition "4", position 20 holds 22, which EditionFourCaptionsAndPositions checks as
        // "Receive Fax".
        QList<int> tags; // in menu order
        QStringList hiddenItems;
        QStringList hiddenButtons;
        bool loadDialer;
    } cases[] = {
        {"4",
         4,
         21,
         {2, 15, 3, 10, 21, 16, 17, 18, 8, 11, 12, 9, 19, 20, 5, 24, 7, 13, 14, 23, 22},
         {"mSetupDialer"},
         {"buttondialer"},
         false},
        {"2",
         2,
         20,
         {2, 15, 3, 10, 21, 16, 17, 18, 8, 11, 12, 9, 19, 20, 4, 5, 7, 13, 14, 23},
         {"mFax", "mSetupFax", "mSetupDialer"},
         {"sendfax", "receivefax", "buttondialer"},
         false},
        {"7",
         1,
         21,
         {2, 15, 3, 10, 21, 16, 17, 18, 8, 11, 12, 9, 19, 20, 4, 5, 24, 7, 13, 14, 23},
         {"mEditor", "mFax", "mSetupFax", "mCallerID"},
         {"buttoneditor", "sendfax", "receivefax"},
         true},
        {"1",
         0,
         21,
         {2, 15, 3, 10, 21, 16, 17, 18, 8, 11, 12, 9, 19, 20, 4, 5, 24, 7, 13, 14, 23},
         {"CMenuFileNew", "und1", "CMenuFileOpen", "und2", "mEditor", "mFax", "mphonebook", "mAddMailbox",
          "mEditMailbox", "mDeleteMailbox", "separor", "mSetupFax", "mSetupModem", "mShowStatusWindow",
          "mAutoload", "mCallerID", "mSetupDialer"},
         {"buttonnew", "buttonopen", "buttoneditor", "sendfax", "receivefax", "phonebook", "buttondialer"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The line count is the second argument; the "1" case passes 0 lines and expects far more
        // items hidden.
        const Edition e = Edition::forCode(QString::fromLatin1(c.code), c.lines);
        Bars bars(e);
        const QList<QAction*> items = bars.actionItems();
        ASSERT_EQ(items.size(), c.items);
        QList<int> tags;
        for (int i = 0; i < items.size(); ++i) {
            tags << items[i]->data().toString().toInt();
            // The tag must print back unchanged, so stored text such as "07" or " 7" would fail
            // even though toInt reads it as 7.
            EXPECT_EQ(items[i]->data().toString(), QString::number(tags.last())) << "plain decimal tag";
            EXPECT_EQ(items[i]->property("index").toInt(), i) << "indexes run from 0 without gaps";
        }
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(items.first()->text(), "Play Greeting");

        // Both lists are sorted because hiddenItems follows the menu tree, while the table lists
        // names in its own order.
        QStringList expectedItems = c.hiddenItems + kDesignHidden;
        QStringList hidden = bars.hiddenItems();
        expectedItems.sort();
        hidden.sort();
        EXPECT_EQ(hidden, expectedItems);
        // No sort here: buttons must be hidden in tool bar order.
        EXPECT_EQ(bars.hiddenButtons(), c.hiddenButtons);
        EXPECT_EQ(bars.switches.loadDialer, c.loadDialer);
    }
}

TEST_F(MainCommandsTest, EditionFourCaptionsAndPositions) {
    Bars bars(Edition::forCode("4"));
    const QList<QAction*> items = bars.actionItems();
    QStringList captions;
    for (QAction* a : items)
        captions << a->text();
    EXPECT_FALSE(captions.contains("Supervised Transfer"));
    // In edition 4's tag list, position 15 holds 24, the item shown as "Modem Transfer".
    EXPECT_EQ(items[15]->text(), "Modem Transfer");
    EXPECT_EQ(items[20]->text(), "Receive Fax");
    EXPECT_EQ(items[20]->data().toString(), "22");
    // A doubled ampersand in a Qt action text shows as a single "&" rather than marking a
    // mnemonic.
    EXPECT_EQ(items[9]->text(), "Ask && Check Mailbox Number") << "shown with its ampersand";
    EXPECT_EQ(items[7]->text(), "Select Variable Value");

    // A second fill replaces the items; the design's placeholder never remains.
    FillActionMenu(FindMenu(bars.bar, "mAction"), Edition::forCode("4"));
    // Still 21 after a second fill, so filling clears the menu first instead of appending.
    EXPECT_EQ(bars.actionItems().size(), 21);

    // The bar carries the system's captions and keys; Exit is not on the Cut key.
    QAction* exitItem = FindMenuAction(bars.bar, "CmenuFileExit");
    ASSERT_NE(exitItem, nullptr);
    EXPECT_EQ(exitItem->text(), "E&xit");
    // "E&xit" has an x mnemonic, but that must not become the Ctrl+X shortcut.
    EXPECT_NE(exitItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    EXPECT_EQ(FindMenuAction(bars.bar, "CMenuFileNew")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(FindMenuAction(bars.bar, "mShowStatusWindow")->isCheckable());
    EXPECT_FALSE(FindMenuAction(bars.bar, "mReceiveFax")->isEnabled());
    EXPECT_EQ(FindButton(bars.tools, "sendfax")->text(), "  Send Fax  ");
    EXPECT_EQ(FindButton(bars.tools, "buttonopen")->toolTip(), "Open a script");
    EXPECT_EQ(bars.tools->actions().size(), 11);
}

TEST_F(MainCommandsTest, SwitchesNeverShowWhatIsHidden) {
    // "Devices" goes only when both fax and voice are off; "Caller ID" when either flag is off.
    Edition e = Edition::forCode("4");
    e.FaxEnabled = false;
    // FeatureSwitchesFor works out the hidden names from the edition alone, without any widgets,
    // so single flags can be toggled and checked.
    EXPECT_FALSE(FeatureSwitchesFor(e).hiddenMenuItems.contains("mSetupModem"));
    e.VoiceEnabled = false;
    EXPECT_TRUE(FeatureSwitchesFor(e).hiddenMenuItems.contains("mSetupModem"));
    e = Edition::forCode("4");
    e.ExternalCallerIdEnabled = false;
    EXPECT_TRUE(FeatureSwitchesFor(e).hiddenMenuItems.contains("mCallerID"));

    // A button hidden before the pass stays hidden even where the edition has the feature.
    QMainWindow window;
    QToolBar* tools = window.addToolBar("t");
    BuildMainToolBar(tools);
    BuildMainMenuBar(window.menuBar());
    // Hidden by hand before the switches run, to show that the pass never makes a hidden button
    // visible.
    FindButton(tools, "buttonweb")->setVisible(false);
    ApplyFeatureSwitches(window.menuBar(), tools, Edition::forCode("4"));
    EXPECT_FALSE(FindButton(tools, "buttonweb")->isVisible());
    // A button the edition supports and nothing hid beforehand stays visible after the pass.
    EXPECT_TRUE(FindButton(tools, "sendfax")->isVisible());
}
