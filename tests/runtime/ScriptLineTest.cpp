/*
 * Checks which actions each edition's Insert menu offers and what a newly built script line starts
 * with: an emptied action clipboard, its index tag, the menu, an idle status, no rings and no
 * telephony line.
 */
#include "runtime/ScriptLine.h"

#include "core/ProgramContext.h"
#include "script/ActionClipboard.h"
#include "support/TestEnvironment.h"

using namespace calvora;

class ScriptLineTest : public test::CalvoraTest {};

TEST_F(ScriptLineTest, InsertMenuOfEachEdition) {
    const auto types = [](const Edition& e) {
        QList<int> list;
        for (const InsertMenuItem& item : InsertMenuItems(e)) {
            // A menu key holds its action type from its eighth character on, so that number must
            // equal the item's type.
            EXPECT_EQ(item.key.mid(7).toInt(), item.actionType) << item.key.toStdString();
            list << item.actionType;
        }
        return list;
    };
    const QList<int> four = types(Edition::forCode("4"));
    EXPECT_EQ(four.size(), 22);
    EXPECT_FALSE(four.contains(4)) << "no Supervised Transfer in edition 4";
    EXPECT_EQ(four.first(), 2);
    EXPECT_EQ(four.last(), 25);
    const QList<int> two = types(Edition::forCode("2"));
    EXPECT_TRUE(two.contains(4));
    EXPECT_FALSE(two.contains(24));
    // Turning fax off in edition 4 drops type 22 from the menu.
    Edition noFax = Edition::forCode("4");
    noFax.FaxEnabled = false;
    EXPECT_FALSE(types(noFax).contains(22));
}

TEST_F(ScriptLineTest, NewLineEmptiesTheClipboardAndStartsIdle) {
    ActionClipboard().append(ScriptAction{});
    ScriptLine line(3, LineContext(G()));
    EXPECT_TRUE(ActionClipboard().isEmpty());
    EXPECT_EQ(line.Tag(), "Index 3");
    EXPECT_EQ(line.insertMenu().size(), 22);
    EXPECT_EQ(line.view().statusText, "Status: Not Active");
    EXPECT_EQ(line.callData().RingCount, 0);
    EXPECT_EQ(line.line(), nullptr);
}
