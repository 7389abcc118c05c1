// The filing of a received fax: side files beside the TIFF whatever its extension, printing when
// it is switched on, the count, and the e-mail row for the mailbox that received the fax.
#include "core/ProgramContext.h"
#include "fax/FaxEvents.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <functional>

namespace calvora::test {

using faxengine::FaxEngineStatus;

namespace {

class FaxReceiveEventsTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        G().databases.voice->exec(
            "INSERT INTO userinfo(mailboxnr, email) VALUES('205', 'sales@example.com')");
        G().databases.voice->exec("INSERT INTO userinfo(mailboxnr, email) VALUES('206', '')");
    }
    // Receives one fax of two pages into `mailbox` as file `name`; `put` puts it there.
    void receive(const QString& mailbox, const QString& name,
                 const std::function<void(const QString& file)>& put = {}) {
        const QString folder = home() + "/messages/box" + mailbox + "/";
        QDir().mkpath(folder);
        if (put)
            put(folder + name);
        else
            writeFile(folder + name, "II*");
        FaxReceiveEvents events(view, run, *G().databases.voice,
                                [this](const QString& file, const QString& p, QString*) {
                                    printed << file + "@" + p;
                                    return true;
                                });
        QObject::connect(&events, &FaxReceiveEvents::faxFiled, [this](const QString& box) { filed << box; });
        FaxEngineStatus s;
        s.RemoteStationId = "  REMOTE 1  ";
        s.PageCounter = 2;
        s.ReceivedFileName = folder + name;
        events.ReceiveItMan_ReceivedFile(s);
        events.ReceiveItMan_CompletionStatus(s, mailbox);
    }
    LineView view;
    CallData run;
    QStringList printed;
    QStringList filed; // the mailboxes told of a new fax
};

} // namespace

TEST_F(FaxReceiveEventsTest, TheSideFilesTheCountAndTheMailOfTheReceivingMailbox) {
    run.cCallerID = "5551234";
    test::SaveAppSetting("fax", "enableautoprint", "1");
    test::SaveAppSetting("fax", "defaultprinter", "Office Laser");
    receive("205", "f0001.tif");
    const QString base = home() + "/messages/box205/f0001.";
    EXPECT_EQ(readFile(base + "vif"), "5551234\r\n  REMOTE 1  \r\n 2 \r\n");
    const QStringList text = QString::fromLatin1(readFile(base + "txt")).split("\r\n");
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text.mid(0, 3),
              QStringList({"Caller ID: 5551234", "Remote ID :   REMOTE 1  ", "Number of Pages : 2"}));
    EXPECT_TRUE(text[3].startsWith("Automatically sent to printer on : "));
    EXPECT_TRUE(QFile::exists(base + "new"));
    EXPECT_EQ(printed, QStringList({base + "tif@Office Laser"}));
    EXPECT_EQ(filed, QStringList({"205"}));
    EXPECT_EQ(view.connectCaption(), "Active");
    const Recordset rows = G().databases.voice->query("SELECT * FROM FilesToCopy");
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, "Destination"), "sales@example.com");

    // An address that is no single-line address (here an empty one) queues nothing, nor does none
    // (Null); nothing is printed when printing is off.
    test::SaveAppSetting("fax", "enableautoprint", "yes");
    receive("206", "f0002.tif");
    receive("100", "f0003.tif");
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 1);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(filed, QStringList({"205", "206", "100"}));
}

// A fax is filed only while it stands under its name as a regular file: no caller information,
// marker, count or mail is made for one gone meanwhile or replaced by a link or a folder, and the
// error log names it.
TEST_F(FaxReceiveEventsTest, AFaxNotInPlaceUnderItsNameIsNotFiled) {
    const QString elsewhere = home() + "/elsewhere.tif";
    writeFile(elsewhere, "II*");
    const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
        {"gone", [](const QString&) {}},
        {"a link", [&](const QString& file) { ASSERT_TRUE(QFile::link(elsewhere, file)); }},
        {"a folder", [](const QString& file) { ASSERT_TRUE(QDir().mkpath(file)); }},
    };
    int n = 0;
    for (const auto& [what, put] : cases) {
        SCOPED_TRACE(what);
        const QString name = QString("f000%1.tif").arg(++n);
        receive("205", name, put);
        const QString base = home() + "/messages/box205/" + name.chopped(3);
        for (const char* side : {"vif", "txt", "new"})
            EXPECT_FALSE(QFileInfo::exists(base + side)) << side;
        EXPECT_TRUE(QString::fromLatin1(readFile(G().folders.debug("debugerrmain.txt")))
                        .contains("The received fax " + base + "tif is not in place"));
    }
    EXPECT_EQ(filed, QStringList());
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
}

} // namespace calvora::test
