#pragma once
// The mailbox rows of voice.mdb (`Userinfo` with its companions `user_internal`, `user_email`,
// `User_group`) and the steps that create, change and delete a mailbox with its folder and
// greeting. Every value is bound; the mailbox number is text ("0100" and "100" are two mailboxes).
#include "base/ProgramFolders.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

class Database;

// One `Userinfo` row as the mailbox editor shows it. The password is never read back: only its
// hash is stored.
struct Mailbox {
    QString mailboxnr;
    QString firstname, lastname, Salution, CompanyName, Department;
    QString building, street, town, county, postcode, country;
    QString workphone, workfax, homephone, mobilephone, email, notes;
    QString msgwaiting;  // number dialled after a message is saved; "" for none
    QString extra1;      // Exchange mailbox name
    bool extra2 = false; // stored "yes"/"no"
    // As stored: 1 set, 0 cleared, nullopt for rows that predate the column. Only 1 counts as set.
    std::optional<int> leavemessage_enabled = 1;
    std::optional<int> retrievemessage_enabled = 1;
    std::optional<int> default_fax_box;

    bool leaveMessageEnabled() const { return leavemessage_enabled == 1; }
    bool retrieveMessageEnabled() const { return retrievemessage_enabled == 1; }
};

// The e-mail forwarding settings of a mailbox and its `user_email` addresses, in list order.
struct MailboxForwarding {
    bool forw_email = false;
    bool reply_by_voice = false;
    bool retrieve_email = false;
    bool forw_unallocated_email = false;
    QStringList addresses;
};

// One `user_internal` row: an extension of the owner ("," is a pause) with its priority 0 to 99.
struct InternalNumber {
    QString number;
    int priority = 0;
    bool enabled = false;
};

// Why a mailbox cannot be stored: the message to show and the column it concerns.
struct MailboxProblem {
    QString text;
    QString column;
};

class MailboxTable {
public:
    // The folders are where a new mailbox gets its folder and greeting.
    MailboxTable(Database& voiceDb, const ProgramFolders& folders);

    // The message of the last failed call.
    QString lastError() const { return m_error; }

    bool exists(const QString& number);
    // Whether the row exists, told apart from a table that cannot be read (nullopt, lastError()
    // says why). `takesMessages` asks for a row that may leave or retrieve messages.
    std::optional<bool> lookup(const QString& number, bool takesMessages = false);
    std::optional<Mailbox> read(const QString& number);

    // The checks before a new mailbox is written, in the editor's order; nullopt when it may be
    // created. `password` is what the user typed.
    std::optional<MailboxProblem> checkNew(const Mailbox& mailbox, const QString& password);
    // The checks before an existing mailbox is saved. The old password is never shown: nullopt
    // keeps it, a given one (also "") is checked as a new password.
    std::optional<MailboxProblem> checkSave(const Mailbox& mailbox,
                                            const std::optional<QString>& newPassword);

    // Creates the row (trimmed texts, the password hashed, forwarding flags left empty), then the
    // mailbox folder and the greeting copied from the template. Nothing is written when a check
    // fails or the greeting template is missing.
    bool create(const Mailbox& mailbox, const QString& password);
    // Rewrites every column of the row but the number, with the new password hashed.
    bool save(const Mailbox& mailbox, const std::optional<QString>& newPassword);
    bool setPassword(const QString& number, const QString& password);
    // True when the mailbox exists and the password is its own.
    bool checkPassword(const QString& number, const QString& password);

    MailboxForwarding forwarding(const QString& number);
    // Writes the flags (taking the unallocated-mail flag from every other mailbox when it is set)
    // and replaces the mailbox's addresses.
    bool saveForwarding(const QString& number, const MailboxForwarding& forwarding);

    QList<InternalNumber> internalNumbers(const QString& number);
    // A priority already used by another number of the mailbox is refused.
    bool addInternalNumber(const QString& number, const InternalNumber& internal);
    bool changeInternalNumber(const QString& number, int priority, const InternalNumber& internal);
    bool deleteInternalNumber(const QString& number, int priority);

    // Deletes the row with its internal numbers and group memberships (its e-mail addresses stay
    // for a mailbox created later under the number), moves its message files into its recycle
    // folder and deletes its greeting. Mailbox "100" is refused.
    bool remove(const QString& number);

private:
    bool fail(const QString& text);
    // nullopt leaves the stored password as it is.
    bool writeRow(const Mailbox& mailbox, const std::optional<QString>& password, bool insert);

    Database& m_db;
    const ProgramFolders& m_folders;
    QString m_error;
};

} // namespace calvora
