// The SQL Query action against a real ODBC data source: unixODBC with the SQLite ODBC driver and
// a data source of the test's own, set up in the test's folder.
#include "RuntimeFixture.h"
#include "support/SettingPositions.h"

#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "platform/db/Database.h"
#include "runtime/RunVariables.h"
#include "script/ActionCodes.h"

#include <QDir>

using namespace calvora;
using namespace calvora::test;

namespace {

// The driver's full path goes into odbc.ini so the data source names its driver by file.
constexpr const char* kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A ~Name~ token of a known variable becomes a ? placeholder bound to its value; a quoted literal
// holding a token becomes one placeholder, its quotes dropped and doubled quotes undone, so
// '%~Name~%' binds %O'Hara%. Unknown tokens, literals without tokens and a lone ~ stay as written.
TEST(BindVariableTokensTest, TokensBecomeBoundValues) {
    const QList<ScriptVariable> vars = {{"CallerID", "0123", 1}, {"Name", "O'Hara", 1}, {"Empty", "", 1}};
    const struct {
        const char* statement;
        const char* sql;
        QVariantList values;
    } cases[] = {
        {"select name from book where phone='~CallerID~'", "select name from book where phone=?", {"0123"}},
        {"select * from t where id=~CallerID~ and n = '~Name~'",
         "select * from t where id=? and n = ?",
         {"0123", "O'Hara"}},
        {"select * from t where n like '%~Name~%'", "select * from t where n like ?", {"%O'Hara%"}},
        {"select 'it''s ~Name~' from t", "select ? from t", {"it's O'Hara"}},
        {"select '~Unknown~', 'a''b' from t", "select '~Unknown~', 'a''b' from t", {}},
        {"update t set v='~Empty~'", "update t set v=?", {""}},
        {"select ~", "select ~", {}},
    };
    for (const auto& c : cases) {
        const BoundStatement b = BindVariableTokens(vars, c.statement);
        EXPECT_EQ(b.sql, c.sql) << c.statement;
        EXPECT_EQ(b.values, c.values) << c.statement;
    }
}

class SqlQueryTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The data source "calvorabook": a SQLite file reached through the SQLite ODBC driver.
        m_book = home() + "book.db";
        {
            Database book;
            ASSERT_TRUE(book.open(m_book, Database::OpenMode::CreateIfMissing));
            ASSERT_TRUE(book.exec("create table book(phone text, name text, code integer, note text)"));
            // Ann's name has blanks around it and Ann's note is null; the cases below expect the
            // blanks trimmed and the null read as FIELD ERROR.
            ASSERT_TRUE(book.exec("insert into book values('5551234', ' Ann Lee ', 4711, null)"));
            ASSERT_TRUE(book.exec("insert into book values('5559876', 'Bob', 815, 'vip caller')"));
        }
        writeFile(home() + "odbcinst.ini",
                  "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n");
        // The driver by its file as well as by name: the driver manager reads the drivers' list of
        // the first folder it was shown once per process.
        writeFile(
            home() + "odbc.ini",
            ("[calvorabook]\nDriver=" + QString(kSqliteOdbcDriver) + "\nDatabase=" + m_book + "\n").toUtf8());
        // unixODBC reads odbcinst.ini from the ODBCSYSINI folder and user data sources from the
        // ODBCINI file, both in this test's folder.
        qputenv("ODBCSYSINI", home().toUtf8());
        qputenv("ODBCINI", (home() + "odbc.ini").toUtf8());
        SetTracing(true);
        for (const char* name : {"Result", "Code"})
            addVariable(name);
    }
    void TearDown() override {
        // Undoes SetUp's process-wide changes, tracing and the ODBC environment, before the base
        // fixture tears down.
        SetTracing(false);
        qunsetenv("ODBCSYSINI");
        qunsetenv("ODBCINI");
        RuntimeTest::TearDown();
    }
    // An SQL Query as the first action, then a Delay that holds the call.
    int query(const QString& statement, const QString& field = "name",
              const QString& connect = "ODBC;DSN=calvorabook;UID=ann;PWD=s3cret;") {
        // Inserted as first child of node 1; settings 1 to 4 hold the connect string, the
        // statement, the field and the variable to fill.
        const int q = doc().InsertChildNode(1, 0, "Do SQL Query", ActionCode::SqlQuery, -1, -1);
        test::SettingAt(action(q), 1) = connect;
        test::SettingAt(action(q), 2) = statement;
        test::SettingAt(action(q), 3) = field;
        test::SettingAt(action(q), 4) = "Result";
        return q;
    }
    QString var(const QString& name) { return m_line->events().GetVariableValue(name); }
    // Starts listening, rings with the given caller number, answers and lets a second pass so the
    // query has run before Result is read.
    QString runCall(const QString& callerId = "5551234") {
        listen();
        m_far->callerId = callerId;
        answerCall();
        settle(1000);
        return var("Result");
    }
    // Reads the book file directly, apart from the line, to count rows matching a raw condition.
    int bookRows(const QString& where) {
        Database book;
        book.open(m_book);
        return book.scalar("select count(*) from book where " + where).toInt();
    }
    QString m_book;
};

TEST_F(SqlQueryTest, ASelectsFieldIsSpokenByALaterPlayDigits) {
    // The field is given in upper case; the selected record's code 4711 must reach variable Code.
    const int q = query("SELECT name, code FROM book WHERE phone='~CallerID~'", "CODE");
    test::SettingAt(action(q), 4) = "Code";
    // A Play Digits after the query speaks the number held in Code.
    const int digits = add(q, ActionCode::PlayDigits);
    test::SettingAt(action(digits), 1) = "nodigits.wav";
    test::SettingAt(action(digits), 2) = "Code";
    listen();
    m_far->callerId = "5551234";
    answerCall();
    settle(1000);
    EXPECT_EQ(var("Code"), "4711") << errorLog().toStdString();
    EXPECT_EQ(m_far->GetStatus(), Status_PlayDigits);
    EXPECT_TRUE(m_far->requests.contains("play combIndex 1.wav")) << m_far->requests.join('|').toStdString();
    EXPECT_EQ(test::SettingAt(action(q), 3), "code") << "the field setting is kept in lower case";
}

TEST_F(SqlQueryTest, ResultsAndFailuresEndUpInTheVariable) {
    // mid(name,2) on Bob gives ob and mid(note,1,3) on "vip caller" gives vip; a null field, no
    // matching row or an unknown field give FIELD ERROR, a bad table RECORDSET ERROR and an
    // unknown data source DATABASE ERROR.
    const struct {
        const char* statement;
        const char* field;
        const char* connect;
        const char* result;
    } cases[] = {
        {"select name from book where phone='~CallerID~'", "name", nullptr, "Ann Lee"},
        {"select name, note from book where phone='~CallerID~'", "note", nullptr, "FIELD ERROR"},
        {"select name from book where phone='none'", "name", nullptr, "FIELD ERROR"},
        {"select name from book", "nosuchfield", nullptr, "FIELD ERROR"},
        {"select name from book where phone='5559876'", "mid(name,2)", nullptr, "ob"},
        {"select note from book where phone='5559876'", "mid(note,1,3)", nullptr, "vip"},
        {"select nothing from nowhere", "name", nullptr, "RECORDSET ERROR"},
        {"select name from book", "name", "ODBC;DSN=nosuchsource;UID=ann;PWD=s3cret;", "DATABASE ERROR"},
        // Not a select (leading blank): run as a statement, the variable keeps the call's value.
        {" select name from book", "name", nullptr, ""},
    };
    // A new line and a fresh Result per case keep one case's value from reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        newLine();
        addVariable("Result");
        query(c.statement, c.field, c.connect ? c.connect : "ODBC;DSN=calvorabook;UID=ann;PWD=s3cret;");
        EXPECT_EQ(runCall(), c.result);
    }
    // The connect string's password is never written to a log.
    for (const QString& log : QDir(G().folders.root() + "debug").entryList(QDir::Files))
        EXPECT_FALSE(readFile(G().folders.root() + "debug/" + log).contains("s3cret")) << log.toStdString();
    // The unknown data source's driver manager message reaches the error log.
    EXPECT_TRUE(errorLog().contains("Data source name not found")) << errorLog().toStdString();
}

TEST_F(SqlQueryTest, ACallersInputIsAValueNeverSql) {
    query("select name from book where phone='~CallerID~'");
    // The caller number is bound as one value, so the quoted OR clause matches no phone.
    EXPECT_EQ(runCall("1' OR '1'='1"), "FIELD ERROR") << "no row matches the text typed";
    newLine();
    addVariable("Result");
    query("update book set code=0 where phone='~CallerID~'");
    // The injected condition, bound as a value, matches no row, so no code becomes 0.
    runCall("x' OR '1'='1");
    EXPECT_EQ(bookRows("code=0"), 0) << "nothing changed";
    newLine();
    addVariable("Result");
    query("update book set note='~CallerName~' where phone='~CallerID~'");
    m_far->callerName = "'); drop table book; --";
    runCall("5559876");
    // The check doubles the quotes inside its own literal to match the note exactly as typed.
    EXPECT_EQ(bookRows("note='''); drop table book; --'"), 1) << "stored as it was typed";
}

} // namespace
