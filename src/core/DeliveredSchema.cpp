#include "core/DeliveredSchema.h"

namespace calvora::DeliveredSchema {

namespace {

const char* const kVoiceTables[] = {
    "CREATE TABLE Userinfo (mailboxnr TEXT(50) NOT NULL PRIMARY KEY, pasword TEXT(255), "
    "MsgWaiting TEXT(50), leavemessage_enabled INTEGER, retrievemessage_enabled INTEGER, "
    "default_fax_box INTEGER)",
    "CREATE TABLE autorun (autorunid COUNTER, filename TEXT(255), tapidevice TEXT(255), autoload INTEGER, "
    "autoactivate INTEGER)",
    "CREATE TABLE FilesToCopy (FID COUNTER, Source TEXT(255), Destination TEXT(255), WhatAction TEXT(50))",
    "CREATE TABLE tapidevicestack (addressname TEXT(255), tsp TEXT(50), addressindex INTEGER, formindex TEXT(50), status INTEGER)",
};

const char* const kFaxTables[] = {
    "CREATE TABLE faxes (faxid COUNTER, Faxmailbox INTEGER)",
    "CREATE TABLE tempfaxes (faxid COUNTER)",
};

template <size_t N> bool run(Database& db, const char* const (&statements)[N], QString* error) {
    for (const char* sql : statements)
        if (!db.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = db.lastError();
            return false;
        }
    return true;
}

} // namespace

bool create(Database& db, Which which, QString* error) {
    db.transaction();
    const bool ok = which == Which::Voice
                        ? run(db, kVoiceTables, error) &&
                              db.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, leavemessage_enabled, "
                                                     "retrievemessage_enabled, default_fax_box) VALUES "
                                                     "('100', 1, 1, 1)"))
                        : run(db, kFaxTables, error);
    if (!ok) {
        if (error && error->isEmpty())
            *error = db.lastError();
        db.rollback();
        return false;
    }
    return db.commit();
}

} // namespace calvora::DeliveredSchema
