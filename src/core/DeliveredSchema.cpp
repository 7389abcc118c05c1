/*
 * Describes the tables of a new voice or fax database and builds them: kVoice and kFax list each
 * table's columns with their SQL types, and createStatement turns one table into a CREATE TABLE
 * statement. create builds every table of the chosen kind inside one transaction and, for the
 * voice database, adds the delivered mailbox row, undoing everything on the first failure. upgrade
 * instead compares the listed columns with those the database reports and creates missing tables
 * or adds missing columns one statement at a time, collecting each failure rather than stopping.
 */
#include "core/DeliveredSchema.h"

#include "core/MailboxPassword.h"

namespace calvora::DeliveredSchema {

namespace {

// Widths follow the longest text the system's editors accept. `pasword` holds a salted hash, so it
// is wider than the 15 digits a user types.
const QList<Table> kVoice = {
    {QStringLiteral("Userinfo"),
     {{QStringLiteral("mailboxnr"), QStringLiteral("TEXT(25) NOT NULL PRIMARY KEY")},
      {QStringLiteral("pasword"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("firstname"), QStringLiteral("TEXT(20)")},
      {QStringLiteral("lastname"), QStringLiteral("TEXT(20)")},
      {QStringLiteral("Salution"), QStringLiteral("TEXT(4)")},
      {QStringLiteral("CompanyName"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("Department"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("building"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("street"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("town"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("county"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("postcode"), QStringLiteral("TEXT(15)")},
      {QStringLiteral("country"), QStringLiteral("TEXT(20)")},
      {QStringLiteral("workphone"), QStringLiteral("TEXT(30)")},
      {QStringLiteral("workfax"), QStringLiteral("TEXT(30)")},
      {QStringLiteral("homephone"), QStringLiteral("TEXT(30)")},
      {QStringLiteral("mobilephone"), QStringLiteral("TEXT(30)")},
      {QStringLiteral("email"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("notes"), QStringLiteral("MEMO")},
      {QStringLiteral("MsgWaiting"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("extra1"), QStringLiteral("TEXT(40)")},
      {QStringLiteral("extra2"), QStringLiteral("TEXT(3)")},
      {QStringLiteral("leavemessage_enabled"), QStringLiteral("INTEGER")},
      {QStringLiteral("retrievemessage_enabled"), QStringLiteral("INTEGER")},
      {QStringLiteral("DaysDeletePlayed"), QStringLiteral("INTEGER")},
      {QStringLiteral("DaysDeleteNotPlayed"), QStringLiteral("INTEGER")},
      {QStringLiteral("forw_email"), QStringLiteral("INTEGER")},
      {QStringLiteral("reply_by_voice"), QStringLiteral("INTEGER")},
      {QStringLiteral("retrieve_email"), QStringLiteral("INTEGER")},
      {QStringLiteral("forw_unallocated_email"), QStringLiteral("INTEGER")},
      {QStringLiteral("default_fax_box"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("user_internal"),
     {{QStringLiteral("mailboxnr"), QStringLiteral("TEXT(25)")},
      {QStringLiteral("user internal number"), QStringLiteral("TEXT(20)")},
      {QStringLiteral("priority"), QStringLiteral("INTEGER")},
      {QStringLiteral("number enabled"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("user_email"),
     {{QStringLiteral("mailboxnr"), QStringLiteral("TEXT(25)")},
      {QStringLiteral("emailaddress"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("forw_email"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("groups"),
     {{QStringLiteral("groupnr"), QStringLiteral("TEXT(25)")},
      {QStringLiteral("groupname"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("User_group"),
     {{QStringLiteral("mailboxnr"), QStringLiteral("TEXT(25)")},
      {QStringLiteral("groupnr"), QStringLiteral("TEXT(25)")}}},
    {QStringLiteral("autorun"),
     {{QStringLiteral("autorunid"), QStringLiteral("COUNTER")},
      {QStringLiteral("filename"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("tapidevice"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("autoload"), QStringLiteral("INTEGER")},
      {QStringLiteral("autoactivate"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("FilesToCopy"),
     {{QStringLiteral("FID"), QStringLiteral("COUNTER")},
      {QStringLiteral("Source"), QStringLiteral("MEMO")},
      {QStringLiteral("Destination"), QStringLiteral("MEMO")},
      {QStringLiteral("WhatAction"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("phone_book"),
     {{QStringLiteral("phone_id"), QStringLiteral("COUNTER")},
      {QStringLiteral("salutation"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("fname"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("sname"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("jobtitle"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("phone"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("directphone"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("fax"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("homephone"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("mobilephone"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("pager"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("email"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("ipaddress"), QStringLiteral("TEXT(20)")},
      {QStringLiteral("cname"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("address1"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("address2"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("town"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("county"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("postcode"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("country"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("website"), QStringLiteral("TEXT(100)")},
      {QStringLiteral("comment"), QStringLiteral("TEXT(200)")},
      {QStringLiteral("handle"), QStringLiteral("TEXT(50)")}}},
    // Line coordination: which window starts, is off hook, waits for an external caller ID, owns
    // an address; the switchboard's last caller per extension; queued message-waiting call-outs.
    {QStringLiteral("tapidevicestack"),
     {{QStringLiteral("addressname"), QStringLiteral("TEXT(255)")},
      {QStringLiteral("tsp"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("addressindex"), QStringLiteral("INTEGER")},
      {QStringLiteral("formindex"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("status"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("booting"), {{QStringLiteral("formindex"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("off_hook"), {{QStringLiteral("formindex"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("do_cid_now"),
     {{QStringLiteral("formindex"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("do_it"), QStringLiteral("INTEGER")}}},
    {QStringLiteral("ext_cid"),
     {{QStringLiteral("Extension"), QStringLiteral("TEXT(50)")},
      {QStringLiteral("CallerID"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("msgwaiting"), {{QStringLiteral("todial"), QStringLiteral("TEXT(50)")}}},
    // Message settings: one row each, or none for the defaults.
    {QStringLiteral("delete_messages"), {{QStringLiteral("how"), QStringLiteral("TEXT(50)")}}},
    {QStringLiteral("make_played_old"), {{QStringLiteral("how"), QStringLiteral("TEXT(50)")}}},
};

// The fax jobs of this computer and a workstation's copy of its jobs on the server, whose job
// numbers come from the server.
QList<Column> faxJobColumns(const QString& idType) {
    // The id column comes first, its type given by the caller: COUNTER, which numbers rows itself,
    // for the local faxes table, and INTEGER for tempfaxes, whose numbers are given from the
    // server.
    QList<Column> columns = {{QStringLiteral("faxid"), idType}};
    // Appends each name with the same type, in the order given; the order of the add calls below
    // is the column order of the CREATE TABLE statement.
    const auto add = [&columns](std::initializer_list<const char*> names, const char* type) {
        for (const char* name : names)
            columns.append({QString::fromLatin1(name), QString::fromLatin1(type)});
    };
    add({"tofax", "toname", "tocompany"}, "TEXT(255)");
    add({"resolution", "send_type"}, "TEXT(50)");
    add({"send_hour", "send_minutes", "send_day", "send_month", "send_year"}, "INTEGER");
    add({"subject"}, "TEXT(255)");
    add({"coverpage"}, "TEXT(50)");
    add({"comments"}, "MEMO");
    add({"fromfax", "fromphone", "fromname", "fromcompany"}, "TEXT(255)");
    add({"use_callingcard"}, "INTEGER");
    add({"attachments"}, "MEMO");
    add({"total_tries", "last_try"}, "INTEGER");
    add({"current_status"}, "MEMO");
    add({"pages"}, "TEXT(50)");
    add({"a_send_hour", "a_send_minutes", "a_send_day", "a_send_month", "a_send_year"}, "INTEGER");
    add({"Faxmailbox"}, "INTEGER");
    return columns;
}

// Both tables have the same columns; only the type of faxid differs.
const QList<Table> kFax = {
    {QStringLiteral("faxes"), faxJobColumns(QStringLiteral("COUNTER"))},
    {QStringLiteral("tempfaxes"), faxJobColumns(QStringLiteral("INTEGER"))},
};

// Only a space triggers the brackets, so "user internal number" becomes "[user internal number]"
// while "mailboxnr" stays bare; the same quoting is used for table and column names.
QString quotedName(const QString& name) {
    return name.contains(u' ') ? u'[' + name + u']' : name;
}

// For example "[number enabled] INTEGER"; CREATE TABLE and ALTER TABLE ADD COLUMN both use it, so
// a column added later is declared exactly as a new table would declare it.
QString columnDefinition(const Column& column) {
    return quotedName(column.name) + u' ' + column.type;
}

QString createStatement(const Table& table) {
    QStringList columns;
    for (const Column& column : table.columns)
        columns << columnDefinition(column);
    // For "groups" this gives "CREATE TABLE groups (groupnr TEXT(25), groupname TEXT(50))".
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quotedName(table.name), columns.join(QStringLiteral(", ")));
}

// The one row a new voice database starts with: the delivered mailbox, whose password is the hash
// of its own number, named "Main" "Mailbox", with leaving and retrieving messages enabled and
// default_fax_box 1, the other flags 0 and extra2 'no'. The values built in code are bound; the
// fixed ones are literals in the statement.
bool insertDeliveredRows(Database& db) {
    return db.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, pasword, firstname, lastname, extra2, "
                                  "leavemessage_enabled, retrievemessage_enabled, DaysDeletePlayed, "
                                  "DaysDeleteNotPlayed, forw_email, reply_by_voice, retrieve_email, "
                                  "forw_unallocated_email, default_fax_box) "
                                  "VALUES (?, ?, ?, ?, 'no', 1, 1, 0, 0, 0, 0, 0, 0, 1)"),
                   {QString::fromLatin1(DeliveredMailbox),
                    MailboxPassword::hash(QString::fromLatin1(DeliveredMailbox)), QStringLiteral("Main"),
                    QStringLiteral("Mailbox")});
}

} // namespace

// Any value other than Which::Voice gives the fax tables.
const QList<Table>& tables(Which which) {
    return which == Which::Voice ? kVoice : kFax;
}

bool create(Database& db, Which which, QString* error) {
    // The transaction is begun before any table, so that a rollback on failure covers every
    // statement run below.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // Once one statement fails the rest are skipped, so lastError still tells the first failure
    // when it is copied out.
    bool ok = true;
    for (const Table& table : tables(which))
        if (ok)
            ok = db.exec(createStatement(table));
    // Only the voice database gets its delivered row, and only after all its tables were created.
    if (ok && which == Which::Voice)
        ok = insertDeliveredRows(db);
    if (!ok) {
        // `error` may be null; such a caller learns only that the build failed.
        if (error)
            *error = db.lastError();
        db.rollback();
        return false;
    }
    // A failed commit gets a message of its own rather than lastError, and a rollback is still
    // tried.
    if (!db.commit()) {
        if (error)
            *error = QStringLiteral("the new tables cannot be stored");
        db.rollback();
        return false;
    }
    // True only after every table, the delivered row where there is one, and the commit all
    // succeeded.
    return true;
}

// Unlike create, there is no transaction and no stop at the first failure: each missing table or
// column is tried on its own. The result holds one "statement: error" line per failure; an empty
// list means every statement run succeeded.
QStringList upgrade(Database& db, Which which) {
    QStringList failures;
    const auto run = [&](const QString& statement) {
        if (!db.exec(statement))
            failures << QStringLiteral("%1: %2").arg(statement, db.lastError());
    };
    // One look at the columns of all tables: a start checks every column of every table.
    const QHash<QString, QStringList> columns = db.columnsOfTables();
    for (const Table& table : tables(which)) {
        // Looked up by the lower-cased table name, so "Userinfo" is found under "userinfo".
        const QStringList present = columns.value(table.name.toLower());
        // A table with no columns reported is taken as missing and created whole; its columns are
        // then not compared.
        if (present.isEmpty()) {
            run(createStatement(table));
            continue;
        }
        // Names are compared without case, so a present "salution" counts as "Salution"; a column
        // that exists with another type or width is left as it is.
        for (const Column& column : table.columns)
            if (!present.contains(column.name, Qt::CaseInsensitive))
                run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(quotedName(table.name), columnDefinition(column)));
    }
    return failures;
}

} // namespace calvora::DeliveredSchema
