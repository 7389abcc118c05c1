/*
 * Checks PhoneList::LoadPhoneList over three phone book sources. The own phone_book table gives an
 * editable list, the address book selected by the ODBC Book setting 2 gives an empty read-only
 * one, and an external ODBC table mapped by label columns gives a read-only one. Entries are named
 * "last, first" and are filtered by a string of first letters of the last name. A load that cannot
 * reach its source sets failed and gives no entries. The last test checks how connect strings are
 * built, how data sources and drivers are listed, and which field mappings are accepted.
 */
#include "phonebook/PhoneList.h"
#include "core/ProgramContext.h"
#include "phonebook/PhonebookSource.h"
#include "platform/settings/Settings.h"
#include "support/OdbcTestSource.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

using namespace calvora;

namespace {

// Display names in load order; callers sort them where equal last names may come in either order.
QStringList names(const PhoneListLoad& load) {
    QStringList out;
    for (const PhoneListEntry& e : load.entries)
        out << e.name;
    return out;
}

} // namespace

class PhoneListTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // A null first name becomes a Null QString variant, so fname is stored as SQL Null rather than
    // empty text; company, phone, fax and email are fixed so the Smith entry's fields can be
    // checked.
    void add(const char* first, const char* last) {
        ASSERT_TRUE(G().databases.voice->exec(
            "INSERT INTO phone_book(fname,sname,cname,phone,fax,email) VALUES(?,?,'Co','1','2','e@x')",
            {first ? QVariant(first) : QVariant(QMetaType(QMetaType::QString)), last}));
    }
};

TEST_F(PhoneListTest, LetterTabsFilterTheOwnTableByLastName) {
    add("John", "Smith");
    add(nullptr, "adams");
    add("Ann", "Adams");
    add("Pat", "O'Neill");
    add("", "");
    add("Jo", "%zed");
    PhoneList list(*G().databases.voice);
    // Letters match the last name's first character without regard to case. 'abcd' takes both
    // 'adams' and 'Adams', 'npqr' takes nothing since O'Neill begins with O, and '*' takes every
    // row, the blank one shown as ','.
    const struct {
        const char* filter;
        QStringList shown;
    } cases[] = {
        {"*", {",", "%zed, Jo", "adams,", "Adams, Ann", "O'Neill, Pat", "Smith, John"}},
        {"abcd", {"adams,", "Adams, Ann"}},
        {"npqr", {}},
        {"stuvwxyz", {"Smith, John"}},
    };
    for (const auto& c : cases) {
        const PhoneListLoad load = list.LoadPhoneList(c.filter);
        EXPECT_FALSE(load.failed);
        EXPECT_TRUE(load.editable);
        QStringList shown = names(load);
        EXPECT_EQ(shown.size(), c.shown.size()) << c.filter;
        // Equal last names in either case sort in the table's order; compare as sets then.
        std::sort(shown.begin(), shown.end());
        QStringList wanted = c.shown;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(shown, wanted) << c.filter;
    }
    // Smith sorts last among all names, and its key is 'p' followed by its phone_id.
    const PhoneListLoad all = list.LoadPhoneList(kAllFilter);
    const PhoneListEntry& smith = all.entries.last();
    EXPECT_EQ(
        smith.key,
        "p" + G().databases.voice->scalar("SELECT phone_id FROM phone_book WHERE sname='Smith'").toString());
    EXPECT_EQ(smith.company, "Co");
    EXPECT_EQ(smith.fax, "2");
    EXPECT_EQ(smith.phone, "1");
    EXPECT_EQ(smith.email, "e@x");
    // The first name is trimmed, so an empty last name with ' John ' gives ', John'.
    EXPECT_EQ(PhoneListName("", " John "), ", John");
}

TEST_F(PhoneListTest, AddressBookGivesAnEmptyReadOnlyListWithoutFailure) {
    add("John", "Smith");
    // Book 2 selects the address book: no entries, not editable, yet not failed, so callers must
    // read failed to tell an empty book from an error.
    test::SaveAppSetting("ODBC", "Book", "2");
    PhoneList list(*G().databases.voice);
    const PhoneListLoad load = list.LoadPhoneList(kAllFilter);
    EXPECT_TRUE(load.entries.isEmpty());
    EXPECT_FALSE(load.editable);
    EXPECT_FALSE(load.failed);
}

TEST_F(PhoneListTest, ExternalSourceListsTheMappedTableReadOnly) {
    // prepare makes the file that OdbcDataSources then lists as the one data source, with a
    // persons table of these columns; ext leaves scope before any list reads it.
    const QString path = test::OdbcTestSource::prepare(
        "persons", {"FirstName", "LastName", "ODBCCompany", "ODBCPhone", "ODBCFax"});
    {
        Database ext;
        ASSERT_TRUE(ext.open(path));
        for (const QVariantList& row : QList<QVariantList>{{"Ann", "Baker", "Acme", "5551234", "5550000"},
                                                           {"Bo", "Zorn", QVariant(), "5552222", ""},
                                                           {"Cy", "o'Hara", "Q", "1", "2"}})
            ASSERT_TRUE(ext.exec("INSERT INTO persons VALUES(?,?,?,?,?)", row));
    }
    const QList<OdbcDataSource> sources = OdbcDataSources();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].name, test::OdbcTestSource::kName);
    EXPECT_EQ(sources[0].driver, "SQLite3");
    EXPECT_EQ(ExternalTableColumns(test::OdbcTestSource::connectString(), "persons"),
              QStringList({"FirstName", "LastName", "ODBCCompany", "ODBCPhone", "ODBCFax"}));
    // '(None)' as the data source builds a string that names the driver and database file
    // directly, and it still reaches the table.
    EXPECT_EQ(
        ExternalTableColumns(BuildConnectString("(None)", "SQLite3", "", "", "", path), "persons")->size(), 5)
        << "a driver without a data source";
    EXPECT_FALSE(ExternalTableColumns(test::OdbcTestSource::connectString(), "nosuchtable"));
    EXPECT_FALSE(ExternalTableColumns("ODBC;DSN=NoSuchSource;UID=;PWD=;", "persons"));

    // The labels map first name, last name, company, phone and fax, in that order, to the external
    // table's columns.
    PhonebookSourceSettings settings;
    settings.Book = BookKind::External;
    settings.connectstring = test::OdbcTestSource::connectString();
    settings.table = "persons";
    settings.labels = {"FirstName", "LastName", "ODBCCompany", "ODBCPhone", "ODBCFax"};
    settings.saveAll(Refused::Dropped);
    PhoneList list(*G().databases.voice);
    PhoneListLoad load = list.LoadPhoneList(kAllFilter);
    ASSERT_FALSE(load.failed);
    EXPECT_FALSE(load.editable);
    // Names sort without regard to case, so o'Hara falls between Baker and Zorn; Zorn's Null
    // company reads as empty, and external keys begin with 'x'.
    EXPECT_EQ(names(load), QStringList({"Baker, Ann", "o'Hara, Cy", "Zorn, Bo"}));
    EXPECT_EQ(load.entries[0].company, "Acme");
    EXPECT_EQ(load.entries[0].phone, "5551234");
    EXPECT_EQ(load.entries[0].fax, "5550000");
    EXPECT_EQ(load.entries[0].key, "x1");
    EXPECT_EQ(load.entries[2].company, "");
    EXPECT_EQ(names(list.LoadPhoneList("stuvwxyz")), QStringList({"Zorn, Bo"}));

    // Each load reads the saved settings again: a missing source, then a missing mapped column,
    // each make the same list fail.
    test::SaveAppSetting("ODBC", "connectstring", "ODBC;DSN=NoSuchSource;UID=;PWD=;");
    load = list.LoadPhoneList(kAllFilter);
    EXPECT_TRUE(load.failed);
    EXPECT_TRUE(load.entries.isEmpty());
    test::SaveAppSetting("ODBC", "connectstring", test::OdbcTestSource::connectString());
    test::SaveAppSetting("ODBC", "label1", "NoSuchColumn");
    EXPECT_TRUE(list.LoadPhoneList("abcd").failed);
}

// With a DSN chosen, only DSN, UID and PWD are written; '(None)' or an empty name gives the driver
// form, with Database added only when a path is given.
TEST(PhonebookSourceTest, ConnectStringsDriverListsAndMappingChecks) {
    EXPECT_EQ(BuildConnectString("Book", "SQLite3", "srv", "u", "p", ""), "ODBC;DSN=Book;UID=u;PWD=p;");
    EXPECT_EQ(BuildConnectString("(None)", "SQLite3", "srv", "u", "p", "db"),
              "ODBC;DSN=;Driver=SQLite3;Server=srv;UID=u;PWD=p;Database=db;");
    EXPECT_EQ(BuildConnectString("", "", "", "", "", ""), "ODBC;DSN=;Driver=;Server=;UID=;PWD=;");

    // A blank source name is left out and '(None)' comes first; here the drivers come out as
    // SQLite3, PG, SQLite3.
    const OdbcChoices choices = GetDSNsAndDrivers(
        {{"a", "SQLite3"}, {"b", "SQLite3"}, {"  ", "Blank"}, {"c", "PG"}, {"d", "SQLite3"}});
    EXPECT_EQ(choices.dataSources, QStringList({"(None)", "a", "b", "c", "d"}));
    EXPECT_EQ(choices.drivers, QStringList({"SQLite3", "PG", "SQLite3"}));
    EXPECT_EQ(GetDSNsAndDrivers({}).dataSources, QStringList({"(None)"}));

    // The mapping needs a last name and at least one of phone or fax; an empty message means it is
    // accepted.
    EXPECT_EQ(CheckFieldMapping({"", "", "", "p", "f"}), "you need to specify a field for the last name");
    EXPECT_EQ(CheckFieldMapping({"", "L", "", "", ""}),
              "You need to specify a field for at least the phone or the fax");
    EXPECT_EQ(CheckFieldMapping({"", "L", "", "", "F"}), "");
}
