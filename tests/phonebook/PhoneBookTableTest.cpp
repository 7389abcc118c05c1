/*
 * Checks PhoneBookTable against the voice database's phone_book table. Stored values are read back
 * with raw SQL through the column helper, so each test sees what the table holds and not only what
 * Load returns. Insert trims its texts and stores every written column as empty text, leaving
 * handle Null. Update keeps the spaces and leaves handle alone. Load and Delete refuse any id that
 * is not a whole number, and CallerName and CallerCompany match a number as a plain value, never
 * as a pattern.
 */
#include "phonebook/PhoneBookTable.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

using namespace calvora;

class PhoneBookTableTest : public test::CalvoraTest {
protected:
    // startCore runs before each test body, since db() dereferences G().databases.voice without a
    // check.
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    Database& db() { return *G().databases.voice; }
    // The column name is spliced into the SQL text by arg, so it must come from test code; only
    // the id is bound as a parameter.
    QVariant column(qint64 id, const char* name) {
        return db().scalar(QStringLiteral("SELECT %1 FROM phone_book WHERE phone_id=?").arg(name), {id});
    }
};

TEST_F(PhoneBookTableTest, InsertTrimsStoresEmptyTextsAndLeavesHandleNull) {
    PhoneBookTable table(db());
    PhoneBookRecord contact;
    contact.sname = "  O'Neill ";
    contact.phone = " 5551234 ";
    const auto first = table.Insert(contact);
    ASSERT_TRUE(first) << table.lastError().toStdString();
    const auto second = table.Insert(contact);
    ASSERT_TRUE(second);
    // A second insert of the same record is accepted as a new row and gets the next id.
    EXPECT_EQ(*second, *first + 1);
    EXPECT_EQ(column(*first, "sname").toString(), "O'Neill");
    EXPECT_EQ(column(*first, "phone").toString(), "5551234");
    for (const PhoneBookColumn& c : PhoneBookWrittenColumns()) {
        const QVariant v = column(*first, c.name);
        EXPECT_FALSE(v.isNull()) << c.name << " is stored as an empty text, never Null";
    }
    EXPECT_TRUE(column(*first, "handle").isNull());
    // Handle is not among the 21 written columns: the loop above finds none of them Null while
    // handle is Null.
    EXPECT_EQ(PhoneBookWrittenColumns().size(), 21);
}

TEST_F(PhoneBookTableTest, UpdateKeepsSpacesAndHandleAndLoadReadsNullAsEmpty) {
    // This row has a Null fname and a handle, which Insert never writes, so the test can see Load
    // map Null to empty and Update keep handle.
    ASSERT_TRUE(
        db().exec("INSERT INTO phone_book(fname,sname,salutation,handle) VALUES(NULL,'Lee','Capt.','h1')"));
    const QString id = db().scalar("SELECT max(phone_id) FROM phone_book").toString();
    PhoneBookTable table(db());
    auto loaded = table.Load(id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fname, "");
    EXPECT_EQ(loaded->sname, "Lee");
    EXPECT_EQ(loaded->salutation, "Capt.");
    loaded->fname = " Ann ";
    loaded->comment = "line one\nline 'two'";
    ASSERT_TRUE(table.Update(id, *loaded)) << table.lastError().toStdString();
    const auto again = table.Load(id);
    EXPECT_EQ(again->fname, " Ann ") << "an edit keeps the spaces the box holds";
    EXPECT_EQ(again->comment, "line one\nline 'two'");
    EXPECT_EQ(again->handle, "h1");

    // 999 names no row, and the next two ids carry SQL text that must be refused rather than run;
    // the count of 1 afterwards shows the DELETE inside the id did nothing.
    EXPECT_FALSE(table.Load("999"));
    EXPECT_FALSE(table.Load("1 or 1=1")) << "only a whole number names a row";
    EXPECT_FALSE(table.Delete("1; DELETE FROM phone_book"));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM phone_book").toInt(), 1);
    ASSERT_TRUE(table.Delete(id));
    EXPECT_FALSE(table.Load(id));
}

TEST_F(PhoneBookTableTest, CallersAreFoundByNumberAsAValue) {
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax,ipaddress) "
              "VALUES(' Ann ','Lee',' Acme ','5551234','5550000','10.0.0.7')");
    // These rows have Null or blank name parts, and one has a fax holding a percent sign, which
    // must be compared as text.
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,'Roe',NULL,'','55%')");
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES('',' Lee ',NULL,'5552','')");
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES('Ann',NULL,NULL,'5553','')");
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,NULL,NULL,'5554','')");
    // The IP editions find the name by the address, the company by the number only.
    db().exec("INSERT INTO phone_book(fname,sname,cname,phone,fax,ipaddress) "
              "VALUES('Cy','Fox','Fox Inc','10.0.0.9','','10.0.0.8')");
    PhoneBookTable table(db());
    const struct {
        const char* number;
        bool byIp;
        bool found;
        const char *name, *company;
    } cases[] = {
        {"5551234", false, true, "Ann Lee", "Acme"},
        {"5550000", false, true, "Ann Lee", "Acme"},
        {"10.0.0.7", true, true, "Ann Lee", ""},
        {"10.0.0.7", false, false, "", ""},
        {"10.0.0.8", true, true, "Cy Fox", ""},
        {"10.0.0.9", true, false, "", "Fox Inc"},
        // The first name's blank stays when the first name is missing or empty.
        {"55%", false, true, " Roe", ""},
        {"5552", false, true, " Lee", ""},
        {"5553", false, true, "Ann", ""},
        {"5554", false, true, "", ""},
        {"555%", false, false, "", ""},
        {"' OR ''='", false, false, "", ""},
        {"*", false, false, "", ""},
    };
    // From the rows, ' Ann '+'Lee' gives 'Ann Lee' and ' Acme ' gives 'Acme'. Null+'Roe' keeps the
    // blank as ' Roe', while 'Ann'+Null gives 'Ann'. '55%' finds Roe's fax as plain text, but
    // '555%', '*' and the quoted text find nothing.
    for (const auto& c : cases) {
        const auto name = table.CallerName(c.number, c.byIp);
        EXPECT_EQ(name.has_value(), c.found) << c.number;
        EXPECT_EQ(name.value_or(""), c.name) << c.number;
        EXPECT_EQ(table.CallerCompany(c.number).value_or(""), c.company) << c.number;
    }
}
