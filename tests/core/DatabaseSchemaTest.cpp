/*
 * Tests how the program's two SQLite databases, voice.mdb and fax.mdb, are made and upgraded
 * against the delivered schema. The helpers snapshot the stored schema text and every row, so a
 * test can show that a start or an upgrade changed nothing. They also check that every delivered
 * table and column is there and that text columns compare without case. Other tests plant old,
 * damaged, missing, unreadable or non-regular database files. They check that the start fails
 * naming the file and leaves every file below the home folder's parent as it was, byte for byte.
 */
#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "core/SystemDatabases.h"
#include "platform/settings/Settings.h"
#include "support/HeldToFileModes.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <sys/stat.h>

using namespace calvora;
using calvora::DeliveredSchema::Which;

namespace {

// The schema as SQLite stores it (declared types and collations included) and every row of every
// table, each as one text line.
struct Snapshot {
    QStringList schema;
    QStringList rows;
};

// Tables are read in name order and rows in rowid order, so two snapshots of unchanged databases
// compare equal line for line.
Snapshot snapshot(Database& db) {
    Snapshot s;
    const Recordset tables =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (int i = 0; i < tables.count(); ++i) {
        const QString name = tables.text(i, QStringLiteral("name"));
        s.schema << tables.text(i, QStringLiteral("sql"));
        // Brackets quote the table name, so a name that is a keyword or holds odd characters still
        // works.
        const Recordset rows = db.query(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(name));
        for (const QSqlRecord& row : rows.rows()) {
            QStringList fields;
            for (int f = 0; f < row.count(); ++f)
                fields << (row.isNull(f) ? QStringLiteral("<null>") : row.value(f).toString());
            // The table name leads each line, so equal rows in different tables stay distinct.
            s.rows << name + u':' + fields.join(u'|');
        }
    }
    return s;
}

// Reads the declared type as written in the CREATE statement, for example "TEXT(15)". The column
// is matched without case and the table name is bound as a parameter.
QString declaredType(Database& db, const QString& table, const QString& column) {
    return db
        .scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                {table, column})
        .toString();
}

// Every table and column of the delivered schema is there.
void expectFullSchema(Database& db, Which which) {
    // An empty column list means the table is missing. The ASSERT ends only this helper, and the
    // caller goes on.
    for (const DeliveredSchema::Table& table : DeliveredSchema::tables(which)) {
        const QStringList present = db.columnNames(table.name);
        ASSERT_FALSE(present.isEmpty()) << table.name.toStdString();
        for (const DeliveredSchema::Column& column : table.columns)
            EXPECT_TRUE(present.contains(column.name, Qt::CaseInsensitive))
                << table.name.toStdString() << "." << column.name.toStdString();
    }
}

// TEXT(n) and MEMO are the delivered text types; COUNTER and the other types are left out of the
// case check.
bool isTextType(const QString& jetType) {
    return jetType.startsWith(QLatin1String("TEXT")) || jetType == QLatin1String("MEMO");
}

// For each table: a row whose every text column holds "MixedCase" is found by each of those
// columns with "mIXEDcASE". Nothing is kept.
void expectTextColumnsIgnoreCase(Database& db, Which which) {
    for (const DeliveredSchema::Table& table : DeliveredSchema::tables(which)) {
        QStringList names, marks;
        QVariantList values;
        for (const DeliveredSchema::Column& column : table.columns)
            if (isTextType(column.type)) {
                names << u'[' + column.name + u']';
                marks << QStringLiteral("?");
                values << QStringLiteral("MixedCase");
            }
        // A table without any text column has nothing to check.
        if (names.isEmpty())
            continue;
        // The DELETE makes the inserted row the only one, so each lookup must count exactly 1; the
        // rollback afterwards brings back the deleted rows.
        ASSERT_TRUE(db.transaction());
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM [%1]").arg(table.name)));
        // Only text columns are named, so every other column takes its default; the failure
        // message carries the database's error.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                                .arg(table.name, names.join(u','), marks.join(u',')),
                            values))
            << table.name.toStdString() << ": " << db.lastError().toStdString();
        for (const QString& name : names)
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM [%1] WHERE %2 = 'mIXEDcASE'")
                                    .arg(table.name, name))
                          .toInt(),
                      1)
                << table.name.toStdString() << "." << name.toStdString();
        // Rolled back per table, so each table is checked from its own state and not from earlier
        // inserts.
        ASSERT_TRUE(db.rollback());
    }
}

// A file of the Jet dialect's DDL, made the way an older installation made its database.
void buildDatabase(const QString& path, const QStringList& statements) {
    // The database is created when missing; a failing statement ends this helper, not the test.
    Database db;
    ASSERT_TRUE(db.open(path, Database::OpenMode::CreateIfMissing)) << db.lastError().toStdString();
    for (const QString& sql : statements)
        ASSERT_TRUE(db.exec(sql)) << sql.toStdString() << ": " << db.lastError().toStdString();
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    // Folders are listed too. Any entry that does not open for reading is recorded as "<folder>",
    // so a folder made or removed also changes the map.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
    }
    return files;
}

class DatabaseSchemaTest : public calvora::test::CalvoraTest {
protected:
    // A first start in the program folder, with copies of the databases it made kept in `kept`.
    void startOnceKeepingCopies(const QString& kept) {
        {
            // The braces end the first start's object before the globals are reset and the
            // databases it made are copied.
            StartProcedure first;
            ASSERT_EQ(first.run(), StartProcedure::Outcome::Ready) << first.failure().toStdString();
        }
        ResetGlobals();
        ASSERT_TRUE(QDir().mkpath(kept));
        // The copies let a later test put a removed database back from a known good state.
        for (const char* name : {"voice.mdb", "fax.mdb"})
            ASSERT_TRUE(QFile::copy(home() + name, kept + name));
    }
};

} // namespace

TEST_F(DatabaseSchemaTest, FirstStartCreatesBothDatabasesWithTheFullSchemaAndMailbox100) {
    startCore();
    ASSERT_TRUE(QFileInfo::exists(home() + QStringLiteral("voice.mdb")));
    ASSERT_TRUE(QFileInfo::exists(home() + QStringLiteral("fax.mdb")));
    Database& voice = *G().databases.voice;
    Database& fax = *G().databases.fax;
    expectFullSchema(voice, Which::Voice);
    expectFullSchema(fax, Which::Fax);

    // The lower-case table name must find the table created as Userinfo.
    const Recordset box = voice.query(QStringLiteral("Select * from userinfo where mailboxnr='100'"));
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.value(0, QStringLiteral("leavemessage_enabled")).toInt(), 1);
    EXPECT_EQ(box.value(0, QStringLiteral("retrievemessage_enabled")).toInt(), 1);
    EXPECT_EQ(box.value(0, QStringLiteral("default_fax_box")).toInt(), 1);
    // No forwarding address: a received fax is not queued for mailing.
    EXPECT_TRUE(box.value(0, QStringLiteral("email")).isNull());
    // The password column is spelled "pasword" in the schema. Its stored value is not the plain
    // "100", but it still verifies against "100".
    const QString stored = box.text(0, QStringLiteral("pasword"));
    EXPECT_NE(stored, QStringLiteral("100"));
    EXPECT_TRUE(MailboxPassword::verify(QStringLiteral("100"), stored));
    // The first start makes exactly one mailbox.
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT count(*) FROM Userinfo")).toInt(), 1);
}

// Each statement is written in the Jet dialect the program sends ("Delete * from", bracketed
// names, doubled quotes, backslash paths) and must run unchanged on the delivered schema.
TEST_F(DatabaseSchemaTest, TheSystemsOwnStatementsRunOnTheDeliveredSchema) {
    startCore();
    struct Case {
        Which which;
        const char* sql;
    };
    const Case cases[] = {
        {Which::Voice, "Insert into booting(formindex)values('Index 1')"},
        {Which::Voice, "Insert into off_hook(formindex)values('Index 1')"},
        {Which::Voice, "Insert into do_cid_now(do_it,formindex)values(1,'Index 2')"},
        {Which::Voice, "Insert into tapidevicestack (addressname,tsp,addressindex,formindex,status)"
                       "values('Line 1','unimdm.tsp',1,'Index 1',0)"},
        {Which::Voice, "Delete * from TapiDeviceStack"},
        {Which::Voice, "Insert into ext_cid(extension,callerid)values('201',' ')"},
        {Which::Voice, "Update ext_cid set callerid='5551234' where extension='201'"},
        {Which::Voice, "insert into msgwaiting(todial)values('5550100')"},
        {Which::Voice, "insert into delete_messages(how)values('delete')"},
        {Which::Voice, "insert into make_played_old(how)values('yes')"},
        {Which::Voice, "Insert into autorun(filename,tapidevice,autoload,autoactivate)"
                       "values('C:\\scripts\\a.cfe','Line 1',1,0)"},
        {Which::Voice, "Insert into FilesToCopy (Source,Destination,WhatAction)"
                       "values('C:\\messages\\box100\\v1.wav','owner@example.com','email')"},
        {Which::Voice, "UPDATE  userinfo SET forw_email = 1 where mailboxnr ='100'"},
        {Which::Voice, "UPDATE userinfo set forw_unallocated_email = 0"},
        {Which::Voice, "INSERT INTO user_email (mailboxnr,emailaddress,forw_email) "
                       "values ('100','o''neill@example.com',1)"},
        {Which::Voice, "Insert into phone_book(salutation,fname,sname,jobtitle,phone,directphone,fax,"
                       "homephone,mobilephone,pager,email,ipaddress,cname,address1,address2,town,county,"
                       "postcode,country,website,comment)values('Mr.','Sean','O''Neill','','5551234','',"
                       "'5551235','','','','','','Acme','','','','','','','','')"},
        {Which::Voice, "SELECT * FROM user_internal ORDER BY [Priority]"},
        {Which::Voice, "Select * FROM User_group WHERE [mailboxnr] = '100'"},
        {Which::Voice, "SELECT * from groups ORDER BY [groupname]"},
        {Which::Fax,
         "INSERT INTO FAXES (faxmailbox,TOFAX,TONAME,TOCOMPANY,RESOLUTION,SEND_TYPE,SEND_HOUR,A_SEND_HOUR,"
         "SEND_MINUTES,A_SEND_MINUTES,SEND_DAY,A_SEND_DAY,SEND_MONTH,A_SEND_MONTH,SEND_YEAR,A_SEND_YEAR,"
         "SUBJECT,COVERPAGE,COMMENTS,FROMFAX,FROMPHONE,FROMNAME,FROMCOMPANY,USE_CALLINGCARD,TOTAL_TRIES,"
         "LAST_TRY,CURRENT_STATUS,PAGES,ATTACHMENTS)VALUES(100,'5551235 ','Sean ','Acme ','fine','timed',"
         "'09','09','05','05','03','03','02','02','2024','2024','Offer ',' ','Hello ','5550000 ',' ',' ',"
         "' ',0,3,0,'pending','?','C:\\faxout\\kxf0.tif+ ')"},
        {Which::Fax, "UPDATE faxes set last_try = 1, current_status = 'retry 1 of 2, busy', pages='2',"
                     "A_SEND_HOUR='9', A_SEND_MINUTES='6', A_SEND_DAY='3', A_SEND_MONTH='2', "
                     "A_SEND_YEAR='2024' Where faxid = 1"},
        {Which::Fax, "Insert into tempfaxes(faxid,tofax,toname,tocompany,resolution,send_type,send_hour,"
                     "send_minutes,send_day,send_month,send_year,subject,coverpage,comments,fromfax,"
                     "fromphone,fromname,fromcompany,use_callingcard,attachments,total_tries,last_try,"
                     "current_status,pages,a_send_hour,a_send_minutes,a_send_day,a_send_month,a_send_year,"
                     "faxmailbox)values(17,'5551235 ','Sean ',' ','fine','asap','9','5','3','2','2024',"
                     "' ',' ',' ',' ',' ',' ',' ',0,' ',1,1,'send ok','1','9','5','3','2','2024',205)"},
    };
    // The database is chosen per case. SELECTs go through query, whose result is not a success
    // flag, so they are checked by an empty lastError; all others go through exec.
    for (const Case& c : cases) {
        Database& db = c.which == Which::Voice ? *G().databases.voice : *G().databases.fax;
        const QString sql = QString::fromLatin1(c.sql);
        if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            db.query(sql);
            EXPECT_TRUE(db.lastError().isEmpty()) << c.sql << ": " << db.lastError().toStdString();
        } else {
            EXPECT_TRUE(db.exec(sql)) << c.sql << ": " << db.lastError().toStdString();
        }
    }
    Database& voice = *G().databases.voice;
    // The table is empty because the "Delete * from" case ran after the insert.
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT count(*) FROM tapidevicestack")).toInt(), 0);
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT callerid FROM ext_cid WHERE extension='201'")).toString(),
              QStringLiteral("5551234"));
    // The first queued row is numbered 1 automatically.
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT FID FROM FilesToCopy")).toInt(), 1);
    // The queue compares numbers, so the hour written as text is a number in the table.
    Database& fax = *G().databases.fax;
    // The hour went in as the text '09' and the minutes as '6', yet they match the numbers 9 and
    // 6, so the columns store numbers. The retry row has last_try 1 below total_tries 3.
    EXPECT_EQ(fax.scalar(QStringLiteral("SELECT faxid FROM faxes WHERE send_hour = 9 AND a_send_minutes = 6 "
                                        "AND last_try < total_tries"))
                  .toInt(),
              1);
    // The mailbox inserted as 205 reads back as the number 205.
    EXPECT_EQ(fax.scalar(QStringLiteral("SELECT faxmailbox FROM tempfaxes WHERE faxid = 17")).toInt(), 205);
}

// Lookups must ignore case by the columns themselves, without any COLLATE in the query.
TEST_F(DatabaseSchemaTest, TextLookupsIgnoreCase) {
    startCore();
    Database& voice = *G().databases.voice;
    ASSERT_TRUE(voice.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, lastname, email) VALUES "
                                          "('205', 'Miller', 'Ann.Miller@Example.com')")));
    ASSERT_TRUE(voice.exec(QStringLiteral("Insert into phone_book(fname,sname,cname,phone,fax)values"
                                          "('Sean','O''Neill','Acme','5551234','5551235')")));
    // The bound parameter differs from the stored address only in case and still finds mailbox
    // 205.
    EXPECT_EQ(voice
                  .scalar(QStringLiteral("Select mailboxnr from userinfo where email=?"),
                          {QStringLiteral("ann.miller@EXAMPLE.COM")})
                  .toString(),
              QStringLiteral("205"));
    // Sorting by a text column runs and returns both mailboxes, 100 and 205.
    EXPECT_EQ(voice.query(QStringLiteral("SELECT * from Userinfo ORDER BY [lastname]")).count(), 2);
    EXPECT_EQ(
        voice.scalar(QStringLiteral("Select cname from Phone_Book where SNAME = 'o''neill'")).toString(),
        QStringLiteral("Acme"));
    // The browser's letter filter uses Jet's "*" wildcard.
    EXPECT_EQ(voice.query(QStringLiteral("Select * from Phone_Book where SNAME like 'o*' or SNAME like 'p*'"))
                  .count(),
              1);
    // 'n*' finds nothing, so the pattern anchors at the start and is not read as "anywhere".
    EXPECT_EQ(voice.query(QStringLiteral("Select * from Phone_Book where SNAME like 'n*'")).count(), 0);
    // Mailbox numbers stay exact text: 0100 is not 100.
    EXPECT_EQ(voice.query(QStringLiteral("Select * from userinfo where mailboxnr='0100'")).count(), 0);

    // The same check runs on every delivered text column of both databases.
    expectTextColumnsIgnoreCase(voice, Which::Voice);
    expectTextColumnsIgnoreCase(*G().databases.fax, Which::Fax);
}

// Creates both databases, then upgrades and starts again. Upgrading a freshly created database
// yields an empty result, and the schema text and every row must stay the same across the second
// start and both upgrades.
TEST_F(DatabaseSchemaTest, StartingAgainAndUpgradingChangeNothing) {
    startCore();
    const Snapshot voiceCreated = snapshot(*G().databases.voice);
    const Snapshot faxCreated = snapshot(*G().databases.fax);
    EXPECT_TRUE(DeliveredSchema::upgrade(*G().databases.voice, Which::Voice).isEmpty());
    EXPECT_TRUE(DeliveredSchema::upgrade(*G().databases.fax, Which::Fax).isEmpty());
    UpgradeDatabaseSchema(G().folders, G().databases);

    startCore();
    UpgradeDatabaseSchema(G().folders, G().databases);
    const Snapshot voiceAgain = snapshot(*G().databases.voice);
    const Snapshot faxAgain = snapshot(*G().databases.fax);
    EXPECT_EQ(voiceAgain.schema, voiceCreated.schema);
    EXPECT_EQ(voiceAgain.rows, voiceCreated.rows);
    EXPECT_EQ(faxAgain.schema, faxCreated.schema);
    EXPECT_EQ(faxAgain.rows, faxCreated.rows);
}

// A dropped msgwaiting table is the only thing the upgrade adds back. Removing each earlier CREATE
// statement from the new list must leave one, for example n statements before and n + 1 after. The
// rows inserted beforehand must all stay.
TEST_F(DatabaseSchemaTest, MissingMsgwaitingIsAddedAloneAndEveryRowStays) {
    startCore();
    Database& voice = *G().databases.voice;
    ASSERT_TRUE(voice.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, lastname, MsgWaiting, "
                                          "leavemessage_enabled) VALUES ('205', 'Miller', '5550100', 1)")));
    ASSERT_TRUE(voice.exec(QStringLiteral("Insert into FilesToCopy (Source,Destination,WhatAction)"
                                          "values('a.wav','b.wav','move')")));
    ASSERT_TRUE(voice.exec(QStringLiteral("DROP TABLE msgwaiting")));
    const Snapshot before = snapshot(voice);

    UpgradeDatabaseSchema(G().folders, G().databases);

    const Snapshot after = snapshot(voice);
    EXPECT_EQ(after.rows, before.rows);
    QStringList added = after.schema;
    for (const QString& sql : before.schema)
        added.removeOne(sql);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.first().startsWith(QLatin1String("CREATE TABLE msgwaiting")))
        << added.first().toStdString();
    EXPECT_EQ(after.schema.size(), before.schema.size() + 1);
    // The recreated table takes the program's own insert.
    EXPECT_TRUE(voice.exec(QStringLiteral("insert into msgwaiting(todial)values('5550100')")));
}

// Builds databases in the old shape: fewer columns, Jet types such as COUNTER and TEXT(n), and a
// table the delivered schema does not know. The upgrade must add only what is missing and keep
// every row and the unknown table.
TEST_F(DatabaseSchemaTest, OldDatabasesGetExactlyWhatTheyLackAndKeepTheirRows) {
    buildDatabase(
        home() + QStringLiteral("voice.mdb"),
        {QStringLiteral("CREATE TABLE Userinfo (mailboxnr TEXT(50), pasword TEXT(15), "
                        "firstname TEXT(20), lastname TEXT(20))"),
         QStringLiteral("INSERT INTO Userinfo VALUES ('100', 'x', 'Main', 'Mailbox')"),
         QStringLiteral("INSERT INTO Userinfo VALUES ('205', 'y', 'Ann', 'Miller')"),
         QStringLiteral("CREATE TABLE FilesToCopy (FID COUNTER, Source TEXT(255), Destination TEXT(255))"),
         QStringLiteral("INSERT INTO FilesToCopy (Source, Destination) VALUES ('a.wav', 'b.wav')"),
         QStringLiteral("CREATE TABLE notes_of_the_office (line TEXT(80))"),
         QStringLiteral("INSERT INTO notes_of_the_office VALUES ('keep me')")});
    buildDatabase(
        home() + QStringLiteral("fax.mdb"),
        {QStringLiteral("CREATE TABLE faxes (faxid COUNTER, tofax TEXT(50), current_status TEXT(255))"),
         QStringLiteral("INSERT INTO faxes (tofax, current_status) VALUES ('5551235 ', 'send ok')")});
    startCore();
    UpgradeDatabaseSchema(G().folders, G().databases);

    Database& voice = *G().databases.voice;
    Database& fax = *G().databases.fax;
    expectFullSchema(voice, Which::Voice);
    expectFullSchema(fax, Which::Fax);

    const Recordset boxes = voice.query(QStringLiteral("SELECT * FROM Userinfo ORDER BY mailboxnr"));
    ASSERT_EQ(boxes.count(), 2);
    // Ordered by mailbox number, '100' comes before '205', so row 1 is the 205 mailbox.
    EXPECT_EQ(boxes.text(1, QStringLiteral("lastname")), QStringLiteral("Miller"));
    EXPECT_EQ(boxes.text(1, QStringLiteral("pasword")), QStringLiteral("y"));
    // New columns are empty in old rows: such a mailbox takes no message until it is saved again.
    EXPECT_TRUE(boxes.value(1, QStringLiteral("leavemessage_enabled")).isNull());
    EXPECT_TRUE(boxes.value(1, QStringLiteral("MsgWaiting")).isNull());
    // What was there keeps its definition.
    EXPECT_EQ(declaredType(voice, QStringLiteral("Userinfo"), QStringLiteral("pasword")),
              QStringLiteral("TEXT(15)"));
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT Source FROM FilesToCopy WHERE FID = 1")).toString(),
              QStringLiteral("a.wav"));
    // The added WhatAction column is NULL in the old queued row.
    EXPECT_TRUE(voice.scalar(QStringLiteral("SELECT WhatAction FROM FilesToCopy")).isNull());
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT line FROM notes_of_the_office")).toString(),
              QStringLiteral("keep me"));
    EXPECT_TRUE(voice.query(QStringLiteral("SELECT * FROM Userinfo WHERE mailboxnr = '100'")).count() == 1);
    EXPECT_EQ(fax.scalar(QStringLiteral("SELECT current_status FROM faxes")).toString(),
              QStringLiteral("send ok"));
    EXPECT_TRUE(fax.scalar(QStringLiteral("SELECT Faxmailbox FROM faxes")).isNull());

    // Columns and tables added later compare without case too.
    ASSERT_TRUE(voice.exec(QStringLiteral("UPDATE Userinfo SET MsgWaiting = 'Ext' WHERE mailboxnr = '205'")));
    // A column added by the upgrade compares without case, as the created ones do.
    EXPECT_EQ(
        voice.scalar(QStringLiteral("SELECT mailboxnr FROM Userinfo WHERE MsgWaiting = 'eXT'")).toString(),
        QStringLiteral("205"));
    expectTextColumnsIgnoreCase(voice, Which::Voice);

    // A second upgrade finds nothing to do.
    const Snapshot upgraded = snapshot(voice);
    // A second upgrade leaves the schema text as the first one left it.
    UpgradeDatabaseSchema(G().folders, G().databases);
    EXPECT_EQ(snapshot(voice).schema, upgraded.schema);
}

// Only voice.mdb stands, and no start runs: the folders are set directly. The upgrade must still
// complete the voice schema, keep its row and make no fax.mdb.
TEST_F(DatabaseSchemaTest, WithoutFaxMdbTheVoiceDatabaseIsStillUpgraded) {
    buildDatabase(home() + QStringLiteral("voice.mdb"),
                  {QStringLiteral("CREATE TABLE Userinfo (mailboxnr TEXT(50), pasword TEXT(15))"),
                   QStringLiteral("INSERT INTO Userinfo VALUES ('100', 'x')")});
    G().folders = ProgramFolders(home());
    UpgradeDatabaseSchema(G().folders, G().databases);

    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("fax.mdb")));
    Database voice;
    ASSERT_TRUE(voice.open(home() + QStringLiteral("voice.mdb")));
    expectFullSchema(voice, Which::Voice);
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT pasword FROM Userinfo WHERE mailboxnr = '100'")).toString(),
              QStringLiteral("x"));
}

// Each database name in turn holds 40 copies of a line of plain text. The start must fail naming
// that file, and its last prompt must name it too. Every file below the home folder's parent, the
// settings file saved first among them, must be unchanged.
TEST_F(DatabaseSchemaTest, ADamagedDatabaseEndsTheStartAndTouchesNoFile) {
    // A settings file that is there already must come out unchanged.
    test::SaveAppSetting(QStringLiteral("ODBC"), QStringLiteral("Book"), QStringLiteral("2"));
    const char* const damagedNames[] = {"voice.mdb", "fax.mdb"};
    for (const char* name : damagedNames) {
        const QString damaged = home() + QString::fromLatin1(name);
        writeFile(damaged, QByteArray("This is not a database at all, just some bytes.\n").repeated(40));
        // The parent of the home folder is compared, so files beside it are covered as well as
        // those inside.
        const QString root = QDir::cleanPath(home() + QStringLiteral(".."));
        const QMap<QString, QByteArray> before = filesBelow(root);

        newPrompter();
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed) << name;
        EXPECT_TRUE(start.failure().contains(damaged)) << start.failure().toStdString();
        ASSERT_FALSE(prompter().messages().isEmpty());
        EXPECT_TRUE(prompter().messages().last().contains(damaged));

        EXPECT_EQ(filesBelow(root), before) << name;
        // The damaged file is removed and the globals are reset, so the next name is tried with
        // only its own file present.
        QFile::remove(damaged);
        ResetGlobals();
    }
}

// The two databases are made together, in a folder that holds neither. One found without the other
// ends the start naming the missing one, and nothing is made or changed: the other's mailboxes, or
// fax jobs and log, are not lost. A first start cut short between putting the two in place leaves
// the second made whole beside its name, and the next start puts it there.
TEST_F(DatabaseSchemaTest, OneDatabaseWithoutTheOtherEndsTheStartNamingTheMissingOne) {
    const QString kept = home() + "kept/";
    // A first start makes both databases and keeps copies for putting each back later.
    ASSERT_NO_FATAL_FAILURE(startOnceKeepingCopies(kept));
    const QString root = QDir::cleanPath(home() + QStringLiteral(".."));
    // Each database is removed in turn while the other stays.
    for (const char* missing : {"fax.mdb", "voice.mdb"}) {
        SCOPED_TRACE(missing);
        const QString at = home() + missing;
        ASSERT_TRUE(QFile::remove(at));
        const QMap<QString, QByteArray> before = filesBelow(root);
        newPrompter();
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
        // The message starts with the missing file's full path, and the prompter's last message is
        // the same text.
        EXPECT_TRUE(start.failure().startsWith("The database " + at + " does not exist."))
            << start.failure().toStdString();
        ASSERT_FALSE(prompter().messages().isEmpty());
        EXPECT_EQ(prompter().messages().last(), start.failure());
        const QMap<QString, QByteArray> after = filesBelow(root);
        // Reading the database that is there opens its side files (-wal, -shm), as any reader does.
        for (const QString& path : after.keys())
            EXPECT_TRUE(before.contains(path) || path.endsWith("-wal") || path.endsWith("-shm"))
                << path.toStdString() << " made";
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_TRUE(after.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
        ResetGlobals();

        // Made whole by a start cut short before it was put in place.
        ASSERT_TRUE(QFile::copy(kept + missing, at + ".new"));
        StartProcedure completing;
        EXPECT_EQ(completing.run(), StartProcedure::Outcome::Ready) << completing.failure().toStdString();
        EXPECT_FALSE(QFileInfo::exists(at + ".new"));
        EXPECT_TRUE(QFileInfo(at).isFile());
        ResetGlobals();
    }

    // A new folder, with neither, still starts and has both.
    for (const char* name : {"voice.mdb", "fax.mdb"})
        ASSERT_TRUE(QFile::remove(home() + name));
    // With both names gone, the folder counts as new: the start makes both and becomes Ready.
    StartProcedure fresh;
    EXPECT_EQ(fresh.run(), StartProcedure::Outcome::Ready) << fresh.failure().toStdString();
    for (const char* name : {"voice.mdb", "fax.mdb"})
        EXPECT_TRUE(QFileInfo(home() + name).isFile()) << name;
}

// SQLite opens a database and its side files by their names: what stands there but a regular file
// (a FIFO, which would hold the start for good, or a link to a database elsewhere) is not handed
// over. The start ends naming it, and it stays where it is.
TEST_F(DatabaseSchemaTest, ADatabaseThatIsNoRegularFileEndsTheStartAndStays) {
    // Copies within the program folder, so that the link leads nowhere the start refuses anyway.
    const QString kept = home() + "kept";
    // The copies sit inside the home folder, so the link made below points within it.
    ASSERT_NO_FATAL_FAILURE(startOnceKeepingCopies(kept + "/"));
    const QString good = kept + "/voice.mdb";
    // Returns whether the FIFO was made.
    const auto fifo = [](const QString& at) {
        return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
    };
    const struct {
        const char* name;
        std::function<bool(const QString&)> plant;
        const char* said;
    } cases[] = {
        {"voice.mdb", [&](const QString& at) { return QFile::remove(at) && QFile::link(good, at); },
         " is a link"},
        {"voice.mdb-wal", fifo, " is a pipe"},
        {"fax.mdb-shm", fifo, " is a pipe"},
        {"fax.mdb", [&](const QString& at) { return QFile::remove(at) && fifo(at); }, " is a pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString at = home() + c.name;
        ASSERT_TRUE(c.plant(at));
        const QFileInfo before(at);
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
        EXPECT_TRUE(start.failure().contains(at + c.said)) << start.failure().toStdString();
        // The planted entry must keep its kind: a link stays a link and nothing regular takes its
        // place.
        EXPECT_EQ(QFileInfo(at).isSymLink(), before.isSymLink());
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(at).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            << "left where it is";
        ResetGlobals();
        // The planted entry is removed and any database it displaced is copied back, so the next
        // case starts from two good files.
        QFile::remove(at);
        for (const char* name : {"voice.mdb", "fax.mdb"}) {
            if (!QFileInfo::exists(home() + name)) {
                ASSERT_TRUE(QFile::copy(kept + "/" + name, home() + name));
            }
        }
    }
}

// A database that stands but cannot be read ends the start with the system's reason, never as
// missing or damaged.
TEST_F(DatabaseSchemaTest, ADatabaseTheUserCannotReadEndsTheStartWithTheReason) {
    {
        StartProcedure first;
        ASSERT_EQ(first.run(), StartProcedure::Outcome::Ready) << first.failure().toStdString();
    }
    ResetGlobals();
    // The cases run only where user.held() is true.
    const test::HeldToFileModes user;
    ASSERT_TRUE(user.held());
    for (const char* name : {"voice.mdb", "fax.mdb"}) {
        SCOPED_TRACE(name);
        const QString at = home() + name;
        // Mode 0 on one database at a time must give the system's reason, "Permission denied", and
        // not a missing or damaged message; the mode is set back to 0600 afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0), 0);
        newPrompter();
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
        EXPECT_TRUE(start.failure().contains("The database " + at + " cannot be read: Permission denied."))
            << start.failure().toStdString();
        ResetGlobals();
        ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0600), 0);
    }
}

// The old FilesToCopy lacks FID, and adding that key column to an existing table is refused. The
// refused statement is skipped and traced once, while WhatAction and the msgwaiting table are
// still added and the old row's data stays.
TEST_F(DatabaseSchemaTest, AStatementTheDatabaseRefusesIsSkippedAndTraced) {
    // A key column cannot be added to a table that exists: the rest of the upgrade still runs.
    buildDatabase(home() + QStringLiteral("voice.mdb"),
                  {QStringLiteral("CREATE TABLE Userinfo (mailboxnr TEXT(25))"),
                   QStringLiteral("CREATE TABLE FilesToCopy (Source TEXT(255), Destination TEXT(255))"),
                   QStringLiteral("INSERT INTO FilesToCopy VALUES ('a.wav', 'b.wav')")});
    buildDatabase(home() + QStringLiteral("fax.mdb"), {QStringLiteral("CREATE TABLE faxes (faxid COUNTER)")});
    startCore();
    // Tracing is on before the upgrade, so the skipped statement reaches debug/debugmain.txt.
    SetTracing(true);
    UpgradeDatabaseSchema(G().folders, G().databases);

    Database& voice = *G().databases.voice;
    const QStringList queue = voice.columnNames(QStringLiteral("FilesToCopy"));
    EXPECT_TRUE(queue.contains(QStringLiteral("WhatAction"), Qt::CaseInsensitive));
    EXPECT_FALSE(queue.contains(QStringLiteral("FID"), Qt::CaseInsensitive));
    EXPECT_FALSE(voice.columnNames(QStringLiteral("msgwaiting")).isEmpty());
    EXPECT_EQ(voice.scalar(QStringLiteral("SELECT Destination FROM FilesToCopy")).toString(),
              QStringLiteral("b.wav"));
    const QString trace = QString::fromLatin1(readFile(home() + QStringLiteral("debug/debugmain.txt")));
    EXPECT_TRUE(
        trace.contains(QLatin1String("Schema upgrade skipped ALTER TABLE FilesToCopy ADD COLUMN FID")))
        << trace.toStdString();
    EXPECT_EQ(trace.count(QLatin1String("Schema upgrade skipped")), 1) << trace.toStdString();
}

// Another program that reads fax.mdb while we run (a backup, a report) must not take the journal
// from under our open connection: what we write afterwards stays visible to everyone.
TEST_F(DatabaseSchemaTest, AnotherProgramsReaderLeavesOurWritesVisible) {
    // Another process reads fax.mdb through Python's sqlite3 module; the test is skipped where
    // python3 is missing.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    startCore();
    UpgradeDatabaseSchema(G().folders, G().databases);
    const QString path = G().folders.file("fax.mdb");
    auto outside = [&](const QString& statement) {
        QProcess reader;
        // The script prints the first column of the first row and closes its connection. The wait
        // is bounded by test::kHangMs.
        reader.start(python, {"-c",
                              "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                              "print(c.execute(sys.argv[2]).fetchone()[0]); c.close()",
                              path, statement});
        reader.waitForFinished(test::kHangMs);
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(outside("select count(*) from faxes"), "0");
    ASSERT_TRUE(G().databases.fax->exec("INSERT INTO faxes (tofax) VALUES ('5550100')"))
        << G().databases.fax->lastError().toStdString();
    // After the outside reader has opened and closed the database, our insert is still seen by a
    // new reader.
    EXPECT_EQ(outside("select count(*) from faxes"), "1");
    // The -wal file remains after the outside connection closed.
    EXPECT_TRUE(QFileInfo::exists(path + "-wal"));
    // Rows rebuilt at every start skip their own flush to the disk; every other commit still flushes.
    ASSERT_TRUE(G().databases.fax->execTransient("DELETE FROM faxes"));
    EXPECT_EQ(outside("select count(*) from faxes"), "0");
    // 2 is SQLite's FULL level: after the transient delete, the connection's normal writes still
    // use full flushing.
    EXPECT_EQ(G().databases.fax->scalar("PRAGMA synchronous").toInt(), 2);
}
