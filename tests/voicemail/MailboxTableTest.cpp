/*
 * Tests MailboxTable against the store fixture's voice database and folders. Each test creates
 * mailboxes and then checks the table's own reads together with the Userinfo, user_email,
 * user_internal and User_group rows, the message folder, the recycle bin and the greeting files.
 * Refusals are checked by the exact lastError text and by nothing being left behind. The table is
 * built on first use and shared by all later calls in the test.
 */
#include "StoreFixture.h"

#include "support/HeldToFileModes.h"
#include "voicemail/MailboxTable.h"

#include <QFile>
#include <sys/stat.h>
#include <tuple>

using namespace calvora;

class MailboxTableTest : public test::StoreTest {
protected:
    // Emplaced on the first call after SetUp has the databases ready; later calls return the same
    // object.
    MailboxTable& table() { return m_table ? *m_table : m_table.emplace(*G().databases.voice, G().folders); }
    // The padded names and number check that create trims them, and the apostrophe checks that
    // values reach SQL intact.
    static Mailbox owner(const QString& number) {
        Mailbox m;
        m.mailboxnr = number;
        m.firstname = " Ann ";
        m.lastname = "O'Hara";
        m.msgwaiting = " 555 ";
        return m;
    }
    // The column name is spliced into the SQL text, and the number is bound as a parameter.
    QVariant column(const QString& number, const QString& name) {
        return G().databases.voice->scalar("SELECT " + name + " FROM Userinfo WHERE mailboxnr = ?", {number});
    }
    int rows(const QString& table, const QString& number) {
        return G()
            .databases.voice->scalar("SELECT COUNT(*) FROM " + table + " WHERE mailboxnr = ?", {number})
            .toInt();
    }

private:
    std::optional<MailboxTable> m_table;
};

TEST_F(MailboxTableTest, CreatingMakesTheRowFolderAndGreeting) {
    ASSERT_TRUE(table().create(owner("0100"), "4711")) << table().lastError().toStdString();
    const std::optional<Mailbox> m = table().read("0100");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->firstname, "Ann");
    EXPECT_EQ(m->lastname, "O'Hara");
    EXPECT_EQ(m->msgwaiting, "555");
    EXPECT_TRUE(m->leaveMessageEnabled() && m->retrieveMessageEnabled());
    EXPECT_EQ(column("0100", "extra2"), "no");
    // A new mailbox gets extra2 "no" and DaysDeletePlayed 0.
    EXPECT_EQ(column("0100", "DaysDeletePlayed"), 0);
    EXPECT_TRUE(column("0100", "forw_email").isNull()) << "forwarding flags wait for the first save";
    EXPECT_NE(column("0100", "pasword").toString(), "4711") << "never stored in the clear";
    EXPECT_TRUE(table().checkPassword("0100", "4711"));
    // Passwords and numbers compare as strings: "04711" differs from "4711", and "100" differs
    // from "0100".
    EXPECT_FALSE(table().checkPassword("0100", "04711"));
    EXPECT_FALSE(table().checkPassword("100", "4711"));
    EXPECT_TRUE(QFileInfo(box("0100")).isDir());
    // The new user greeting is a byte copy of the shipped template.
    EXPECT_EQ(readFile(G().folders.root() + "uservox/grt0100.wav"), kTemplate);
    EXPECT_TRUE(table().exists("100")) << "0100 and 100 are two mailboxes";
}

TEST_F(MailboxTableTest, RefusedMailboxesLeaveNoTrace) {
    struct Case {
        QString number, password, firstname, message;
    };
    // Each case breaks one rule and expects its message. The last three show that a non-digit
    // password is reported before an empty or used number, while an empty password yields to an
    // empty number.
    const QList<Case> cases = {
        {"..", "1", "Ann", "Mailboxnumber may only contain digits"},
        {"../1", "1", "Ann", "Mailboxnumber may only contain digits"},
        {"1/2", "1", "Ann", "Mailboxnumber may only contain digits"},
        {"1\\2", "1", "Ann", "Mailboxnumber may only contain digits"},
        {"12a", "1", "Ann", "Mailboxnumber may only contain digits"},
        {"", "1", "Ann", "Please enter a mailbox number"},
        {QString(26, u'1'), "1", "Ann", "A mailbox number may have at most 25 digits"},
        {"100", "1", "Ann", "This mailbox number is already in use"},
        {"700", "12a", "Ann", "Password may only contain digits"},
        {"700", "", "Ann", "Please enter a password"},
        {"700", "1234567890123456", "Ann", "A password may have at most 15 digits"},
        {"700", "1", " ", "Please enter a Firstname"},
        // A password that is no digits comes before the number's use and emptiness.
        {"100", "1a", "Ann", "Password may only contain digits"},
        {"", "1a", "Ann", "Password may only contain digits"},
        {"", "", "Ann", "Please enter a mailbox number"},
    };
    const int before = G().databases.voice->scalar("SELECT COUNT(*) FROM Userinfo").toInt();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " / " + c.password.toStdString());
        Mailbox m = owner(c.number);
        m.firstname = c.firstname;
        EXPECT_FALSE(table().create(m, c.password));
        EXPECT_EQ(table().lastError(), c.message);
    }
    // The greeting every new mailbox starts with, missing or there but shut to the user.
    const QString greeting = G().folders.root() + "sysvox/grt.wav";
    const QByteArray shipped = readFile(greeting);
    QFile::remove(greeting);
    EXPECT_FALSE(table().create(owner("800"), "1"));
    // With the shipped greeting gone, create is refused and names the file.
    EXPECT_EQ(table().lastError(), "Cannot create mailbox\r\nfile " + greeting + " does not exist");
    writeFile(greeting, shipped);
    // Mode 0 makes the greeting unreadable to a process bound by file modes, which HeldToFileModes
    // is expected to provide inside the block.
    ASSERT_EQ(::chmod(QFile::encodeName(greeting).constData(), 0), 0);
    {
        const test::HeldToFileModes user;
        ASSERT_TRUE(user.held());
        EXPECT_FALSE(table().create(owner("800"), "1"));
    }
    // The expected text holds both the earlier "does not exist" line and the permission line.
    EXPECT_EQ(table().lastError(), "Cannot create mailbox\r\nfile " + greeting +
                                       " does not exist\r\nThe file " + greeting +
                                       " cannot be read: Permission denied.")
        << table().lastError().toStdString();
    // None of the refusals added a row, a message folder or a user greeting.
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM Userinfo").toInt(), before);
    EXPECT_EQ(QDir(G().folders.messages()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(G().folders.root() + "uservox").entryList({"grt*"}, QDir::Files), QStringList());
}

TEST_F(MailboxTableTest, SavingRewritesTheRowAndSetsANewPassword) {
    ASSERT_TRUE(table().create(owner("300"), "1111"));
    Mailbox m = *table().read("300");
    m.town = " Leeds ";
    m.leavemessage_enabled = 0;
    // A blank password is refused and the stored hash stays.
    EXPECT_FALSE(table().save(m, " "));
    EXPECT_EQ(table().lastError(), "Please enter a password");
    EXPECT_TRUE(table().checkPassword("300", "1111")) << "a refused save keeps the old password";
    ASSERT_TRUE(table().save(m, "2222"));
    EXPECT_EQ(table().read("300")->town, "Leeds");
    EXPECT_FALSE(table().read("300")->leaveMessageEnabled());
    EXPECT_TRUE(table().checkPassword("300", "2222"));
    EXPECT_FALSE(table().save(m, "22x"));
    EXPECT_EQ(table().lastError(), "Password may only contain digits");
    // Saving refuses in its own order: an empty first name before the password's letters, the
    // password's letters before an empty last name.
    for (const auto& [first, last, message] : {std::tuple{"", "Lee", "Please enter a Firstname"},
                                               std::tuple{"Ann", "", "Password may only contain digits"}}) {
        Mailbox named = m;
        named.firstname = first;
        named.lastname = last;
        EXPECT_FALSE(table().save(named, "2a"));
        EXPECT_EQ(table().lastError(), message);
    }
    // No password given: the stored one stays.
    m.town = "York";
    // std::nullopt saves the rest of the row and keeps the stored password.
    ASSERT_TRUE(table().save(m, std::nullopt));
    EXPECT_EQ(table().read("300")->town, "York");
    EXPECT_TRUE(table().checkPassword("300", "2222"));

    // A row from before the flags existed: read as not set, shown set by the editor, stored as 1.
    ASSERT_TRUE(
        G().databases.voice->exec("UPDATE Userinfo SET leavemessage_enabled = NULL WHERE mailboxnr = '300'"));
    // A NULL flag reads as no value and as disabled; saving the mailbox then writes 1 to the
    // column.
    m = *table().read("300");
    EXPECT_FALSE(m.leavemessage_enabled.has_value());
    EXPECT_FALSE(m.leaveMessageEnabled());
    ASSERT_TRUE(table().save(m, "2222"));
    EXPECT_EQ(column("300", "leavemessage_enabled"), 1);
}

TEST_F(MailboxTableTest, ForwardingAndInternalNumbers) {
    ASSERT_TRUE(table().create(owner("400"), "1"));
    ASSERT_TRUE(table().create(owner("401"), "1"));
    ASSERT_TRUE(table().saveForwarding("401", {true, false, true, true, {}}));
    MailboxForwarding f{true, true, false, true, {"o'hara@example.com", "b@example.com"}};
    // Saving 400 with unallocated mail turned on clears that flag on 401.
    ASSERT_TRUE(table().saveForwarding("400", f));
    EXPECT_FALSE(table().forwarding("401").forw_unallocated_email)
        << "only one mailbox takes unallocated mail";
    const MailboxForwarding back = table().forwarding("400");
    EXPECT_EQ(back.addresses, f.addresses);
    EXPECT_TRUE(back.forw_email && back.reply_by_voice && !back.retrieve_email &&
                back.forw_unallocated_email);
    f.forw_unallocated_email = false;
    f.addresses.clear();
    // Clearing the addresses deletes the mailbox's user_email rows.
    ASSERT_TRUE(table().saveForwarding("400", f));
    EXPECT_EQ(rows("user_email", "400"), 0);

    ASSERT_TRUE(table().addInternalNumber("400", {"22,5", 7, true}));
    ASSERT_TRUE(table().addInternalNumber("400", {"21", 3, false}));
    ASSERT_TRUE(table().addInternalNumber("401", {"30", 7, true})) << "priorities are per mailbox";
    // Priority 3 is already taken in 400, so adding it again or moving priority 7 onto it is
    // refused. Moving 7 to the free priority 9 succeeds.
    EXPECT_FALSE(table().addInternalNumber("400", {"23", 3, true}));
    EXPECT_FALSE(table().changeInternalNumber("400", 7, {"22", 3, true}));
    ASSERT_TRUE(table().changeInternalNumber("400", 7, {"24", 9, true}));
    ASSERT_TRUE(table().deleteInternalNumber("400", 3));
    const QList<InternalNumber> list = table().internalNumbers("400");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].number, "24");
    EXPECT_EQ(list[0].priority, 9);
}

TEST_F(MailboxTableTest, DeletingKeepsMessagesInTheRecycleBinAndRefuses100) {
    // Mailbox 100 cannot be removed, and neither can a path that leads to it.
    EXPECT_FALSE(table().remove("100"));
    EXPECT_EQ(table().lastError(), "You cannot delete mailbox 100");
    EXPECT_FALSE(table().remove("../100"));
    EXPECT_TRUE(table().exists("100"));

    ASSERT_TRUE(table().create(owner("205"), "1"));
    ASSERT_TRUE(table().addInternalNumber("205", {"21", 1, true}));
    ASSERT_TRUE(G().databases.voice->exec("INSERT INTO User_group (mailboxnr, groupnr) VALUES ('205', '1')"));
    ASSERT_TRUE(table().saveForwarding("205", {false, false, false, false, {"ann@example.com"}}));
    addFiles("205", {"v11.new", "v11.wav", "v11.txt"});
    // The recycle bin already holds a v11.wav, so the moved one must not overwrite it.
    writeFile(bin("205") + "/v11.wav", "an older one");

    ASSERT_TRUE(table().remove("205")) << table().lastError().toStdString();
    EXPECT_FALSE(table().exists("205"));
    EXPECT_EQ(rows("user_internal", "205"), 0);
    EXPECT_EQ(rows("User_group", "205"), 0);
    EXPECT_FALSE(QFileInfo::exists(box("205")));
    EXPECT_FALSE(QFileInfo::exists(G().folders.root() + "uservox/grt205.wav"));
    // The incoming v11.wav lands as 0_v11.wav with its own content, the older one keeps its name,
    // and the other files move as they are.
    EXPECT_EQ(files(bin("205")), QStringList({"0_v11.wav", "v11.new", "v11.txt", "v11.wav"}));
    EXPECT_EQ(readFile(bin("205") + "/0_v11.wav"), "v11.wav");

    // The user_email rows outlive the removal, so a mailbox created again under 205 shows the old
    // address.
    ASSERT_TRUE(table().create(owner("205"), "1"));
    EXPECT_EQ(table().forwarding("205").addresses, QStringList({"ann@example.com"}))
        << "a mailbox made again under the number finds the old addresses";
}
