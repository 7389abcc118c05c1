/*
 * Tests the coordination tables that let several windows share one voice database, each window
 * being a CoordinationTables keyed by its form index. A booting row from any window, the caller's
 * own included, refuses a pickup. An off_hook row refuses a TAPI start in the same way. The device
 * stack records which window holds a TAPI address, and the caller-ID answer queue is kept per
 * window. SetUp starts the core so that G().databases.voice is open before any table is built on
 * it.
 */
#include "telephony/CoordinationTables.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

#include <QFile>

using namespace calvora;

class CoordinationTablesTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // Counts the rows of one table. The name is pasted into the SQL, and the tests pass it only
    // fixed table names.
    int rows(const QString& table) {
        return G().databases.voice->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
};

TEST_F(CoordinationTablesTest, BootingAndOffHookArePresenceFlagsOfAllWindows) {
    CoordinationTables one("Index 1", *G().databases.voice), two("Index 2", *G().databases.voice);
    // With no booting row in the database, the request is granted.
    EXPECT_TRUE(one.dbsRequestPickup());
    two.dbsSetBootStatus(true);
    // The second true runs before the count check further down, so a single false must clear the
    // window's rows however many true calls came before it.
    two.dbsSetBootStatus(true);
    EXPECT_FALSE(one.dbsRequestPickup());
    EXPECT_FALSE(two.dbsRequestPickup()) << "the caller's own row counts too";
    two.dbsSetBootStatus(false);
    EXPECT_EQ(rows("booting"), 0) << "one False removes every row of the window";
    EXPECT_TRUE(one.dbsRequestPickup());

    // Starting TAPI follows the same rule through off_hook. Another window's off-hook row refuses
    // the start until that window clears it.
    EXPECT_TRUE(two.dbsRequestStartTapi());
    one.dbsSetHookstatus(true);
    EXPECT_FALSE(two.dbsRequestStartTapi());
    one.dbsSetHookstatus(false);
    EXPECT_TRUE(two.dbsRequestStartTapi());
}

TEST_F(CoordinationTablesTest, DeviceStackFindsTheAddressWhateverItsName) {
    CoordinationTables one("Index 1", *G().databases.voice), two("Index 2", *G().databases.voice);
    // The name holds apostrophes, so this checks that quoting survives both the lookup and the
    // insert.
    const QString name = "O'Neil's Modem";
    // The result is an optional bool. True means no window holds the address, and false means some
    // window does.
    EXPECT_EQ(one.TapiCheckStack(name), true);
    ASSERT_TRUE(one.AddToTapiDeviceStack(name, "unimdm.tsp", 2));
    EXPECT_EQ(two.TapiCheckStack(name), false);
    EXPECT_EQ(two.TapiCheckStack("Simulated Modem 2"), true);
    // The stored row keeps the TSP, the address index and the form index of the window that wrote
    // it.
    const Recordset rs = G().databases.voice->query(
        "SELECT addressname, tsp, addressindex, formindex, status FROM tapidevicestack");
    ASSERT_EQ(rs.count(), 1);
    EXPECT_EQ(rs.text(0, "formindex"), "Index 1");
    EXPECT_EQ(rs.value(0, "addressindex").toInt(), 2);
    // Removal is by address, whichever window wrote the row.
    ASSERT_TRUE(two.RemoveFromTapiDeviceStack(name));
    // After removal by the other window, the address is free again for the first window.
    EXPECT_EQ(one.TapiCheckStack(name), true);
}

TEST_F(CoordinationTablesTest, ABrokenTableNeverBlocksAnsweringOrStartingAndIsLoggedOnce) {
    CoordinationTables one("Index 1", *G().databases.voice);
    ASSERT_TRUE(G().databases.voice->exec("DROP TABLE booting"));
    ASSERT_TRUE(G().databases.voice->exec("DROP TABLE off_hook"));
    ASSERT_TRUE(G().databases.voice->exec("DROP TABLE tapidevicestack"));
    // Three rounds against the dropped tables. Every request is still granted, and the log checks
    // below show that each method's failure is written only once.
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_TRUE(one.dbsRequestPickup());
        EXPECT_TRUE(one.dbsRequestStartTapi());
    }
    // With the table gone, the check can give no answer, so it returns nullopt rather than true.
    EXPECT_EQ(one.TapiCheckStack("Simulated Modem 1"), std::nullopt) << "an unknown address stays taken";
    // Errors go to the window's own debug file, which is named after its form index.
    QFile log(G().folders.debug() + "/debugerrIndex 1.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_EQ(text.count("ScriptForm:dbsRequestPickup"), 1) << text.toStdString();
    EXPECT_EQ(text.count("ScriptForm:dbsRequestStartTapi"), 1) << text.toStdString();
}

TEST_F(CoordinationTablesTest, ClearAllEmptiesTheFourTablesAndCallerIdQueueIsPerWindow) {
    CoordinationTables one("Index 1", *G().databases.voice), two("Index 2", *G().databases.voice);
    one.dbsSetBootStatus(true);
    one.dbsSetHookstatus(true);
    one.AddToTapiDeviceStack("Simulated Modem 1", "unimdm.tsp", 1);
    one.QueueCallerIdAnswer();
    // Only the window that queued the answer sees it queued.
    EXPECT_TRUE(one.CallerIdAnswerQueued());
    EXPECT_FALSE(two.CallerIdAnswerQueued());
    // ClearAll is static and works on the database itself. It empties the tables for every window
    // at once, and the loop checks each of the four names.
    CoordinationTables::ClearAll(*G().databases.voice);
    for (const char* t : {"booting", "off_hook", "tapidevicestack", "do_cid_now"})
        EXPECT_EQ(rows(t), 0) << t;
}
