#include "core/SystemDatabases.h"

#include "base/Paths.h"
#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/ProgramContext.h"

#include <QFile>
#include <QFileInfo>

namespace calvora {

namespace {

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

// Brings one database up to the delivered schema on a connection of its own; a statement that
// fails is skipped and traced, and the others still run.
void upgradeOne(Database& db, DeliveredSchema::Which which) {
    for (const QString& failure : DeliveredSchema::upgrade(db, which))
        Trace(QStringLiteral("main"), QStringLiteral("Schema upgrade skipped %1").arg(failure));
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

bool OpenSystemDatabases(const ProgramFolders& folders, SystemDatabases& databases, QString* error) {
    return openOne(folders.file(QStringLiteral("voice.mdb")), DeliveredSchema::Which::Voice, databases.voice,
                   error) &&
           openOne(folders.file(QStringLiteral("fax.mdb")), DeliveredSchema::Which::Fax, databases.fax,
                   error);
}

void UpgradeDatabaseSchema(const ProgramFolders& folders) {
    Database voice;
    if (!voice.open(folders.file(QStringLiteral("voice.mdb")))) {
        TraceError(QStringLiteral("main"), 3044, voice.lastError(),
                   QStringLiteral("tq7311:UpgradeDatabaseSchema"));
        return;
    }
    upgradeOne(voice, DeliveredSchema::Which::Voice);
    voice.close();
    const QString faxPath = folders.file(QStringLiteral("fax.mdb"));
    if (!FileExistsB(faxPath))
        return;
    Database fax;
    if (fax.open(faxPath))
        upgradeOne(fax, DeliveredSchema::Which::Fax);
    else
        TraceError(QStringLiteral("main"), 3044, fax.lastError(),
                   QStringLiteral("tq7311:UpgradeDatabaseSchema"));
}

} // namespace calvora
