#include "ui/main/StatusWindow.h"
#include "SimulatedDevices.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTreeWidget>

using namespace calvora;

namespace {

// The texts of a line's nodes as the tree shows them: the port node, then its children.
QStringList shown(frmStatus& w, int index) {
    QTreeWidgetItem* port = w.item(StatusWindowLines::NodeKey('M', index));
    if (!port)
        return {};
    QStringList out{port->text(0)};
    for (int i = 0; i < port->childCount(); ++i)
        out << port->child(i)->text(0);
    return out;
}

} // namespace

class StatusWindowTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        EnumerateSimulatedDevices();
    }
    StatusWindowLines states;
    frmStatus window{states};
};

TEST_F(StatusWindowTest, OneNodePerUsableLineAndItsChanges) {
    ASSERT_TRUE(states.AddPorts());
    ASSERT_EQ(window.findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->topLevelItemCount(), 2)
        << "no node for the pseudo device or the unusable adapter";
    EXPECT_EQ(shown(window, 1), QStringList({"Simulated Modem 1, Not Active", "Status: Not Active"}));
    EXPECT_EQ(shown(window, 3), QStringList({"Simulated Modem 2, Not Active", "Status: Not Active"}));
    EXPECT_EQ(states.node("M 1")->icon, "modem");
    EXPECT_FALSE(window.item("M 1")->icon(0).isNull());
    EXPECT_TRUE(window.item("T 1")->icon(0).isNull());

    states.ChangeScript("Script 1", 1);
    states.ChangeStatus("Off Hook", "answerphone", 1);
    states.ChangeCallerID("5551234, Ann Lee, Lee & Co", 1);
    states.ChangeCalledID("200", 1);
    states.ChangeScript("C:\\scripts\\main.cfe", 1); // the same node takes the new text
    EXPECT_EQ(shown(window, 1),
              QStringList({"Simulated Modem 1,Off Hook", "Status: Off Hook", "Script:C:\\scripts\\main.cfe",
                           "5551234, Ann Lee, Lee & Co", "200"}));
    EXPECT_EQ(states.node("T 1")->icon, "answerphone");
    EXPECT_EQ(states.node("S 1")->icon, "script");
    EXPECT_EQ(states.node("C 1")->icon, "info");
    EXPECT_EQ(shown(window, 3), QStringList({"Simulated Modem 2, Not Active", "Status: Not Active"}))
        << "other line untouched";

    // An unknown icon changes both texts and keeps the icon.
    states.ChangeStatus("Ringing (2)", "no-such-icon", 1);
    EXPECT_EQ(window.item("M 1")->text(0), "Simulated Modem 1,Ringing (2)");
    EXPECT_EQ(window.item("T 1")->text(0), "Status: Ringing (2)");
    EXPECT_EQ(states.node("T 1")->icon, "answerphone");

    // The caller goes with an empty text; the line stopping takes script and called number too.
    states.ChangeCallerID("", 1);
    EXPECT_EQ(states.node("C 1"), nullptr);
    states.ChangeCallerID("5559999", 1);
    states.ChangeStatus("Not Active", "", 1);
    EXPECT_EQ(shown(window, 1), QStringList({"Simulated Modem 1,Not Active", "Status: Not Active"}));
    EXPECT_TRUE(states.node("T 1")->icon.isEmpty());
    EXPECT_TRUE(window.item("T 1")->icon(0).isNull());

    // Children come back in the order they are added anew.
    states.ChangeCallerID("5550000", 1);
    states.ChangeScript("again", 1);
    EXPECT_EQ(shown(window, 1),
              QStringList({"Simulated Modem 1,Not Active", "Status: Not Active", "5550000", "Script:again"}));
}

TEST_F(StatusWindowTest, UpdatesForUnknownLinesAreIgnored) {
    // An empty catalogue gives an empty tree; later calls change nothing.
    DeviceCatalogue::instance().EnumerateTapiDevices({}, G().edition, G().folders);
    EXPECT_TRUE(states.AddPorts());
    states.ChangeStatus("Ringing (1)", "answerphone", 1);
    EXPECT_EQ(window.findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->topLevelItemCount(), 0);

    EnumerateSimulatedDevices();
    ASSERT_TRUE(states.AddPorts());
    const QStringList before = shown(window, 1);
    for (int index : {0, 2, 7, -1}) {
        states.ChangeStatus("Ringing (1)", "answerphone", index);
        states.ChangeScript("x", index);
        states.ChangeCallerID("123", index);
        states.ChangeCalledID("456", index);
    }
    states.ChangeCallerID("", 1); // no caller node to remove
    states.ChangeCalledID("", 3);
    EXPECT_EQ(shown(window, 1), before);
    EXPECT_EQ(window.findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->topLevelItemCount(), 2);

    // A second fill meets an existing key: it stops and says so, the tree stays as it was.
    EXPECT_FALSE(states.AddPorts());
    EXPECT_EQ(window.findChild<QTreeWidget*>(QStringLiteral("Statuslist"))->topLevelItemCount(), 2);

    // A device name with a comma is cut after that comma once a status arrives.
    EnumerateSimulatedDevices({"Modem, Port 2"});
    StatusWindowLines other;
    other.AddPorts();
    other.ChangeStatus("Waiting for Incoming Call", "answerphone", 4);
    EXPECT_EQ(other.node("M 4")->text, "Modem,Waiting for Incoming Call");
    EXPECT_EQ(StatusWindowLines::NodeKey('M', 12), "M 12");
}

TEST_F(StatusWindowTest, TheUsersCloseOnlyHides) {
    states.AddPorts();
    QSignalSpy closed(&window, &frmStatus::closedByUser);
    window.show();
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
    // Hidden, it still follows the lines.
    states.ChangeStatus("Ringing (1)", "answerphone", 3);
    EXPECT_EQ(window.item("M 3")->text(0), "Simulated Modem 2,Ringing (1)");

    window.show();
    window.resize(100, 120);
    EXPECT_GE(window.width(), 200);
    EXPECT_GE(window.height(), 200);
}
