#include "core/SystemDatabases.h"

#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/Globals.h"
#include "core/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace calvora {

namespace {

const char* const kVoiceUpgrade[] = {
    "CREATE TABLE off_hook(formindex TEXT(50))",
    "CREATE TABLE booting(formindex TEXT(50))",
    "CREATE TABLE ext_cid(Extension TEXT(50), CallerID TEXT(50))",
    "CREATE TABLE do_cid_now(formindex TEXT(50),do_it INTEGER)",
    "CREATE TABLE delete_messages(how TEXT(50))",
    "CREATE TABLE make_played_old(how TEXT(50))",
    "ALTER TABLE Userinfo ADD COLUMN MsgWaiting TEXT(50)",
    "ALTER TABLE UserInfo ADD COLUMN leavemessage_enabled INTEGER, retrievemessage_enabled INTEGER",
    "CREATE TABLE msgwaiting (todial TEXT(50))",
    "ALTER TABLE FilesToCopy ADD COLUMN WhatAction TEXT(50)",
};

bool openOne(const QString& path, DeliveredSchema::Which which, std::unique_ptr<Database>& target,
             QString* error) {
    const bool isNew = !QFileInfo::exists(path);
    auto db = std::make_unique<Database>();
    if (!db->open(path, Database::OpenMode::CreateIfMissing)) {
        *error = db->lastError();
        return false;
    }
    if (isNew) {
        QString reason;
        if (!DeliveredSchema::create(*db, which, &reason)) {
            db->close();
            QFile::remove(path);
            *error = QStringLiteral("The database %1 cannot be created: %2").arg(path, reason);
            return false;
        }
    }
    target = std::move(db);
    return true;
}

void runUpgrade(Database& db, const QString& statement) {
    // Each statement stands alone; one that fails (the table or column is there) is skipped.
    if (!db.exec(statement))
        Trace(QStringLiteral("main"),
              QStringLiteral("Schema upgrade skipped \"%1\": %2").arg(statement, db.lastError()));
}

} // namespace

QString CheckSystemDatabases(const QString& appFolder) {
    for (const char* name : {"voice.mdb", "fax.mdb"}) {
        const QString path = appFolder + QString::fromLatin1(name);
        if (QFileInfo::exists(path))
            if (QString problem = Database::checkFile(path); !problem.isEmpty())
                return problem;
    }
    return QString();
}

bool OpenSystemDatabases(const QString& appFolder, QString* error) {
    return openOne(appFolder + QStringLiteral("voice.mdb"), DeliveredSchema::Which::Voice, G().VoiceDb,
                   error) &&
           openOne(appFolder + QStringLiteral("fax.mdb"), DeliveredSchema::Which::Fax, G().FaxDb, error);
}

void UpgradeDatabaseSchema() {
    Database voice;
    if (!voice.open(G().AppFolder + QStringLiteral("voice.mdb"))) {
        TraceError(QStringLiteral("main"), 3044, voice.lastError(),
                   QStringLiteral("tq7311:UpgradeDatabaseSchema"));
        return;
    }
    for (const char* sql : kVoiceUpgrade)
        runUpgrade(voice, QString::fromLatin1(sql));
    voice.close();
    const QString faxPath = G().AppFolder + QStringLiteral("fax.mdb");
    if (!FileExistsB(faxPath))
        return;
    Database fax;
    if (fax.open(faxPath))
        runUpgrade(fax, QStringLiteral("ALTER TABLE faxes ADD COLUMN Faxmailbox INTEGER"));
}

} // namespace calvora
