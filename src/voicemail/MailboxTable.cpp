/*
 * Checks and writes the mailbox rows of Userinfo and their rows in user_email, user_internal and
 * User_group, through the Database the table holds. Each bool method that fails stores its reason
 * in m_error through fail, which returns false, so `exec(...) || fail(...)` gives the result and
 * records the error in one step. checkNew and checkSave return the first problem, together with
 * the column it concerns; create and save run them before writeRow, which builds an INSERT or an
 * UPDATE from one column list. create makes the mailbox folder and greeting only after the row is
 * written. remove deletes the rows in a transaction, and only after the commit moves the message
 * files into the recycle folder.
 */
#include "voicemail/MailboxTable.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "core/MailboxPassword.h"
#include "platform/db/Database.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>

namespace calvora {

using namespace MessageStore;

namespace {

// Most digits a trimmed password may have; a 16-digit password is refused and a 15-digit one
// passes.
constexpr int kMaxPasswordDigits = 15;
// The one mailbox number remove refuses, compared with the number exactly as it was passed.
const QString kProtectedMailbox = QStringLiteral("100");

// Pairs a Userinfo column with the Mailbox member it fills. read and writeRow both walk
// kTextColumns, so a column added there is read and written alike.
struct TextColumn {
    const char* name;
    QString Mailbox::*field;
};

// The text columns the editor writes from its boxes, trimmed.
const TextColumn kTextColumns[] = {
    {"firstname", &Mailbox::firstname},
    {"lastname", &Mailbox::lastname},
    {"Salution", &Mailbox::Salution},
    {"CompanyName", &Mailbox::CompanyName},
    {"Department", &Mailbox::Department},
    {"building", &Mailbox::building},
    {"street", &Mailbox::street},
    {"town", &Mailbox::town},
    {"county", &Mailbox::county},
    {"postcode", &Mailbox::postcode},
    {"country", &Mailbox::country},
    {"workphone", &Mailbox::workphone},
    {"workfax", &Mailbox::workfax},
    {"homephone", &Mailbox::homephone},
    {"mobilephone", &Mailbox::mobilephone},
    {"email", &Mailbox::email},
    {"notes", &Mailbox::notes},
    {"MsgWaiting", &Mailbox::msgwaiting},
    {"extra1", &Mailbox::extra1},
};

// A NULL column stays empty instead of becoming 0, so writeRow can tell a row that has no flag
// from one whose flag is cleared.
std::optional<int> optionalInt(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

// Flags are stored in the database as the integers 1 and 0.
QVariant flag(bool set) {
    return set ? 1 : 0;
}

// Always returns a problem; the column names the field it concerns, and "" is used when it
// concerns none.
std::optional<MailboxProblem> problem(const QString& text, const char* column) {
    return MailboxProblem{text, QString::fromLatin1(column)};
}

const QString kEnterPassword = QStringLiteral("Please enter a password");
const QString kEnterFirstname = QStringLiteral("Please enter a Firstname");

// Delivery by Exchange (extra2) needs a mailbox name in extra1; a name made only of whitespace
// counts as empty.
std::optional<MailboxProblem> exchangeProblem(const Mailbox& mailbox) {
    if (mailbox.extra2 && Trim(mailbox.extra1).isEmpty())
        return problem(QStringLiteral("If you want to have the messages delivered by Exchange, you need to "
                                      "fill in an Exchange Mailboxname"),
                       "extra1");
    return std::nullopt;
}

// A password that is there but cannot be keyed on a telephone, or is longer than the column.
std::optional<MailboxProblem> passwordProblem(const QString& trimmed) {
    // The digit check comes first, so a password that has a letter and is also too long is refused
    // for the letter.
    if (!IsDigits(trimmed))
        return problem(QStringLiteral("Password may only contain digits"), "pasword");
    if (trimmed.size() > kMaxPasswordDigits)
        return problem(QStringLiteral("A password may have at most %1 digits").arg(kMaxPasswordDigits),
                       "pasword");
    return std::nullopt;
}

std::optional<MailboxProblem> lastnameProblem(const Mailbox& mailbox) {
    if (Trim(mailbox.lastname).isEmpty())
        return problem(QStringLiteral("Please enter a Lastname"), "lastname");
    return std::nullopt;
}

} // namespace

MailboxTable::MailboxTable(Database& voiceDb, const ProgramFolders& folders)
    : m_db(voiceDb), m_folders(folders) {}

bool MailboxTable::fail(const QString& text) {
    m_error = text;
    return false;
}

// A failed query counts as "no mailbox", and the database error is left in m_error.
bool MailboxTable::exists(const QString& number) {
    return lookup(number).value_or(false);
}

// Counts the matching rows; with takesMessages, only a mailbox that may leave or retrieve messages
// counts. nullopt means the query failed, not that the mailbox is absent.
std::optional<bool> MailboxTable::lookup(const QString& number, bool takesMessages) {
    const QString sql =
        takesMessages
            ? QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE ((retrievemessage_enabled = 1) OR "
                             "(leavemessage_enabled = 1)) AND mailboxnr = ?")
            : QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE mailboxnr = ?");
    const QVariant count = m_db.scalar(sql, {number});
    // An invalid QVariant marks a failed query, while a count of 0 is still a valid answer.
    if (!count.isValid()) {
        fail(m_db.lastError());
        return std::nullopt;
    }
    return count.toInt() > 0;
}

// nullopt when the query returns no row; otherwise every text column and flag is copied into a
// Mailbox.
std::optional<Mailbox> MailboxTable::read(const QString& number) {
    const Recordset rs = m_db.query(QStringLiteral("SELECT * FROM Userinfo WHERE mailboxnr = ?"), {number});
    if (rs.isEmpty())
        return std::nullopt;
    Mailbox m;
    m.mailboxnr = rs.text(0, QStringLiteral("mailboxnr"));
    for (const TextColumn& c : kTextColumns)
        m.*c.field = rs.text(0, QString::fromLatin1(c.name));
    // Only the exact text "yes" sets extra2; "Yes", "no" or NULL all leave it false.
    m.extra2 = rs.text(0, QStringLiteral("extra2")) == QStringLiteral("yes");
    m.leavemessage_enabled = optionalInt(rs.value(0, QStringLiteral("leavemessage_enabled")));
    m.retrievemessage_enabled = optionalInt(rs.value(0, QStringLiteral("retrievemessage_enabled")));
    m.default_fax_box = optionalInt(rs.value(0, QStringLiteral("default_fax_box")));
    return m;
}

// The refusals come in the editor's order, which differs between Create and Ok; what is typed is
// refused here, never changed on its way in.
std::optional<MailboxProblem> MailboxTable::checkNew(const Mailbox& mailbox, const QString& password) {
    // A missing greeting template refuses every new mailbox before any typed field is looked at;
    // this problem names no column.
    if (const QString greeting = ToFsPath(GreetingTemplate(m_folders)); !FileExistsB(greeting))
        return problem(QStringLiteral("Cannot create mailbox\r\n") +
                           NoFileText(greeting, QStringLiteral("file %1 does not exist").arg(greeting)),
                       "");
    const QString number = Trim(mailbox.mailboxnr);
    const QString pw = Trim(password);
    // A typed number has its form checked at once, but an empty number is refused only after the
    // Exchange, password and duplicate checks, in keeping with the editor's order.
    if (!number.isEmpty())
        if (const QString why = CheckMailboxNumber(number); !why.isEmpty())
            return problem(why, "mailboxnr");
    if (auto refused = exchangeProblem(mailbox))
        return refused;
    if (!pw.isEmpty())
        if (auto refused = passwordProblem(pw))
            return refused;
    // exists counts a failed query as "no mailbox", so a query error does not stop creation at
    // this step.
    if (exists(number))
        return problem(QStringLiteral("This mailbox number is already in use"), "mailboxnr");
    if (number.isEmpty())
        return problem(CheckMailboxNumber(number), "mailboxnr");
    if (pw.isEmpty())
        return problem(kEnterPassword, "pasword");
    if (Trim(mailbox.firstname).isEmpty())
        return problem(kEnterFirstname, "firstname");
    // The last check; nullopt here means the mailbox may be created.
    return lastnameProblem(mailbox);
}

std::optional<MailboxProblem> MailboxTable::checkSave(const Mailbox& mailbox,
                                                      const std::optional<QString>& newPassword) {
    // No newPassword means the stored password stays as it is; a newPassword that is given but
    // blank after trimming is refused.
    const QString pw = Trim(newPassword.value_or(QString()));
    if (newPassword && pw.isEmpty())
        return problem(kEnterPassword, "pasword");
    if (auto refused = exchangeProblem(mailbox))
        return refused;
    if (Trim(mailbox.firstname).isEmpty())
        return problem(kEnterFirstname, "firstname");
    // Unlike checkNew, the first name is checked here before the password's form.
    if (newPassword)
        if (auto refused = passwordProblem(pw))
            return refused;
    return lastnameProblem(mailbox);
}

// Builds one list of columns and one list of values that both statements use, so INSERT and UPDATE
// write the same columns. The password column is added only when a password is given, which keeps
// the stored hash on a save without a new password.
bool MailboxTable::writeRow(const Mailbox& mailbox, const std::optional<QString>& password, bool insert) {
    QStringList columns;
    QVariantList values;
    auto set = [&](const QString& column, const QVariant& value) {
        columns << column;
        values << value;
    };
    for (const TextColumn& c : kTextColumns)
        set(QString::fromLatin1(c.name), Trim(mailbox.*c.field));
    set(QStringLiteral("extra2"), mailbox.extra2 ? QStringLiteral("yes") : QStringLiteral("no"));
    // A row that predates the flags is shown with them set, and stored so.
    set(QStringLiteral("leavemessage_enabled"), mailbox.leavemessage_enabled.value_or(1) == 1 ? 1 : 0);
    set(QStringLiteral("retrievemessage_enabled"), mailbox.retrievemessage_enabled.value_or(1) == 1 ? 1 : 0);
    set(QStringLiteral("DaysDeletePlayed"), 0);
    set(QStringLiteral("DaysDeleteNotPlayed"), 0);
    // Only the hash of the trimmed password is stored, never the typed digits.
    if (password)
        set(QStringLiteral("pasword"), MailboxPassword::hash(Trim(*password)));

    const QString number = Trim(mailbox.mailboxnr);
    QString sql;
    // On insert, the number is added as the last column; on update, it is bound after all the SET
    // values to fill the WHERE placeholder.
    if (insert) {
        set(QStringLiteral("mailboxnr"), number);
        sql = QStringLiteral("INSERT INTO Userinfo (%1) VALUES (%2)")
                  .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u','));
    } else {
        // For columns a and b, the join gives "a = ?, b", and the pattern turns it into "SET a =
        // ?, b = ? WHERE mailboxnr = ?".
        sql = QStringLiteral("UPDATE Userinfo SET %1 = ? WHERE mailboxnr = ?")
                  .arg(columns.join(QStringLiteral(" = ?, ")));
        values << number;
    }
    // fail returns false, so the result is true on success and false, with the database error
    // recorded, otherwise.
    return m_db.exec(sql, values) || fail(m_db.lastError());
}

bool MailboxTable::create(const Mailbox& mailbox, const QString& password) {
    // Refused input writes nothing; m_error receives the problem's text, and its column is
    // dropped.
    if (const auto why = checkNew(mailbox, password))
        return fail(why->text);
    if (!writeRow(mailbox, password, true))
        return false;
    // The row is what makes the mailbox; a folder or greeting that cannot be made now is made by
    // the start-up maintenance.
    const QString number = Trim(mailbox.mailboxnr);
    MakeFolders(MailboxFolder(m_folders, number));
    EnsureGreeting(m_folders, number);
    return true;
}

bool MailboxTable::save(const Mailbox& mailbox, const std::optional<QString>& newPassword) {
    if (const auto why = checkSave(mailbox, newPassword))
        return fail(why->text);
    // The field checks run before the existence check, so a bad form is reported before a missing
    // mailbox.
    if (!exists(Trim(mailbox.mailboxnr)))
        return fail(QStringLiteral("Mailbox %1 does not exist").arg(Trim(mailbox.mailboxnr)));
    return writeRow(mailbox, newPassword, false);
}

// Checks the password on its own, without the other fields, and stores only its hash.
bool MailboxTable::setPassword(const QString& number, const QString& password) {
    const QString pw = Trim(password);
    if (pw.isEmpty())
        return fail(kEnterPassword);
    if (const auto refused = passwordProblem(pw))
        return fail(refused->text);
    if (!exists(number))
        return fail(QStringLiteral("Mailbox %1 does not exist").arg(number));
    return m_db.exec(QStringLiteral("UPDATE Userinfo SET pasword = ? WHERE mailboxnr = ?"),
                     {MailboxPassword::hash(pw), number}) ||
           fail(m_db.lastError());
}

// A missing row or a NULL password fails; the typed password is passed to verify without trimming.
bool MailboxTable::checkPassword(const QString& number, const QString& password) {
    const QVariant stored =
        m_db.scalar(QStringLiteral("SELECT pasword FROM Userinfo WHERE mailboxnr = ?"), {number});
    return !stored.isNull() && MailboxPassword::verify(password, stored.toString());
}

// The flags are read only when the row exists; otherwise they keep the MailboxForwarding defaults,
// and the addresses are still read. A NULL flag converts to 0 and reads as not set.
MailboxForwarding MailboxTable::forwarding(const QString& number) {
    MailboxForwarding f;
    const Recordset rs = m_db.query(QStringLiteral("SELECT * FROM Userinfo WHERE mailboxnr = ?"), {number});
    if (!rs.isEmpty()) {
        auto isSet = [&](const char* column) {
            return rs.value(0, QString::fromLatin1(column)).toInt() == 1;
        };
        f.forw_email = isSet("forw_email");
        f.reply_by_voice = isSet("reply_by_voice");
        f.retrieve_email = isSet("retrieve_email");
        f.forw_unallocated_email = isSet("forw_unallocated_email");
    }
    const Recordset addresses =
        m_db.query(QStringLiteral("SELECT emailaddress FROM user_email WHERE mailboxnr = ?"), {number});
    for (int i = 0; i < addresses.count(); ++i)
        f.addresses << addresses.text(i, QStringLiteral("emailaddress"));
    return f;
}

bool MailboxTable::saveForwarding(const QString& number, const MailboxForwarding& f) {
    // All the statements run in one transaction, so a failed step leaves the flags and the address
    // list as they were.
    m_db.transaction();
    bool ok =
        m_db.exec(QStringLiteral("UPDATE Userinfo SET forw_email = ?, reply_by_voice = ?, retrieve_email = ? "
                                 "WHERE mailboxnr = ?"),
                  {flag(f.forw_email), flag(f.reply_by_voice), flag(f.retrieve_email), number});
    // At most one mailbox takes the mail that belongs to no mailbox.
    if (ok && f.forw_unallocated_email)
        ok = m_db.exec(QStringLiteral("UPDATE Userinfo SET forw_unallocated_email = 0")) &&
             m_db.exec(QStringLiteral("UPDATE Userinfo SET forw_unallocated_email = 1 WHERE mailboxnr = ?"),
                       {number});
    else if (ok)
        ok = m_db.exec(QStringLiteral("UPDATE Userinfo SET forw_unallocated_email = 0 WHERE mailboxnr = ?"),
                       {number});
    // The address list is replaced as a whole, and each new row copies the forw_email flag.
    // Because ok short-circuits, no statement runs after a failure.
    ok = ok && m_db.exec(QStringLiteral("DELETE FROM user_email WHERE mailboxnr = ?"), {number});
    for (const QString& address : f.addresses)
        ok = ok && m_db.exec(QStringLiteral("INSERT INTO user_email (mailboxnr, emailaddress, forw_email) "
                                            "VALUES (?, ?, ?)"),
                             {number, address, flag(f.forw_email)});
    if (!ok) {
        // The error is read before the rollback, so the reason reported is that of the failed
        // statement.
        const QString why = m_db.lastError();
        m_db.rollback();
        return fail(why);
    }
    // A failed commit is reported with the database's error, like a failed statement.
    return m_db.commit() || fail(m_db.lastError());
}

// The rows are sorted by Priority, and their columns are read by the names they have in the table,
// spaces included.
QList<InternalNumber> MailboxTable::internalNumbers(const QString& number) {
    const Recordset rs = m_db.query(
        QStringLiteral("SELECT * FROM user_internal WHERE mailboxnr = ? ORDER BY [Priority]"), {number});
    QList<InternalNumber> list;
    for (int i = 0; i < rs.count(); ++i)
        list << InternalNumber{rs.text(i, QStringLiteral("user internal number")),
                               rs.value(i, QStringLiteral("priority")).toInt(),
                               rs.value(i, QStringLiteral("number enabled")).toInt() == 1};
    return list;
}

bool MailboxTable::addInternalNumber(const QString& number, const InternalNumber& internal) {
    // The priority must lie in 0 to 99 and be unique within the mailbox; adding priority 5 when 5
    // is already used is refused.
    if (internal.priority < 0 || internal.priority > 99)
        return fail(QStringLiteral("The priority must be a number from 0 to 99"));
    for (const InternalNumber& other : internalNumbers(number))
        if (other.priority == internal.priority)
            return fail(
                QStringLiteral("Priority %1 is already used by another number").arg(internal.priority));
    return m_db.exec(QStringLiteral("INSERT INTO user_internal (mailboxnr, [user internal number], priority, "
                                    "[number enabled]) VALUES (?, ?, ?, ?)"),
                     {number, Trim(internal.number), internal.priority, flag(internal.enabled)}) ||
           fail(m_db.lastError());
}

bool MailboxTable::changeInternalNumber(const QString& number, int priority, const InternalNumber& internal) {
    if (internal.priority < 0 || internal.priority > 99)
        return fail(QStringLiteral("The priority must be a number from 0 to 99"));
    // The row's own old priority is excluded, so keeping 5 while editing row 5 passes, but moving
    // it to 7 when another row has 7 fails.
    for (const InternalNumber& other : internalNumbers(number))
        if (other.priority == internal.priority && other.priority != priority)
            return fail(
                QStringLiteral("Priority %1 is already used by another number").arg(internal.priority));
    // The row is found by its old priority, which the same statement may then change.
    return m_db.exec(QStringLiteral("UPDATE user_internal SET [user internal number] = ?, priority = ?, "
                                    "[number enabled] = ? WHERE mailboxnr = ? AND priority = ?"),
                     {Trim(internal.number), internal.priority, flag(internal.enabled), number, priority}) ||
           fail(m_db.lastError());
}

bool MailboxTable::deleteInternalNumber(const QString& number, int priority) {
    return m_db.exec(QStringLiteral("DELETE FROM user_internal WHERE mailboxnr = ? AND priority = ?"),
                     {number, priority}) ||
           fail(m_db.lastError());
}

bool MailboxTable::remove(const QString& number) {
    // Mailbox 100 can never be removed, whatever its rows hold.
    if (number == kProtectedMailbox)
        return fail(QStringLiteral("You cannot delete mailbox 100"));
    if (const QString why = CheckMailboxNumber(number); !why.isEmpty())
        return fail(why);
    if (!exists(number))
        return fail(QStringLiteral("Mailbox %1 does not exist").arg(number));
    // The three tables are cleared together; a failure rolls all of them back and leaves the files
    // untouched.
    m_db.transaction();
    const bool ok = m_db.exec(QStringLiteral("DELETE FROM Userinfo WHERE mailboxnr = ?"), {number}) &&
                    m_db.exec(QStringLiteral("DELETE FROM user_internal WHERE mailboxnr = ?"), {number}) &&
                    m_db.exec(QStringLiteral("DELETE FROM User_group WHERE mailboxnr = ?"), {number});
    if (!ok) {
        const QString why = m_db.lastError();
        m_db.rollback();
        return fail(why);
    }
    // Files are moved only after the commit succeeds, so a delete that failed never empties the
    // folders.
    if (!m_db.commit())
        return fail(m_db.lastError());

    // The messages are kept in the recycle bin until the user empties it; a file that cannot be
    // moved stays, and so does its folder.
    for (const QString& folder :
         {MailboxFolder(m_folders, number), MailboxFolder(m_folders, number) + u'e'}) {
        const FolderListing files(folder);
        if (!files.exists())
            continue;
        // The recycle folder is made only when one of the mailbox's folders exists.
        MakeFolders(RecycleFolder(m_folders, number));
        FolderListing bin(RecycleFolder(m_folders, number));
        for (const QString& name : files.match(QStringLiteral("*"))) {
            QString target = name;
            // Clashing names get a numeric prefix: when "m.wav" and "0_m.wav" are already in the
            // bin, the file goes in as "1_m.wav".
            for (int n = 0; bin.contains(target); ++n)
                target = QString::number(n) + u'_' + name;
            // bin.added keeps the listing current, so a later file with the same name gets the
            // next prefix; a file that cannot be moved stays where it is.
            if (MoveFile(folder + u'/' + name, bin.folder() + u'/' + target))
                bin.added(target);
        }
        SyncFolderOf(bin.folder() + QStringLiteral("/x"));
        // rmdir removes only an empty folder, so a folder that still holds files that could not be
        // moved stays.
        QDir().rmdir(folder);
    }
    // The greeting is deleted outright, not recycled, and a failed delete does not change the
    // result.
    QFile::remove(GreetingFile(m_folders, number));
    return true;
}

} // namespace calvora
