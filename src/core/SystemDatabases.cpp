#include "core/SystemDatabases.h"

#include "base/Paths.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/DeliveredSchema.h"
#include "core/ProgramContext.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QFile>
#include <QFileInfo>

namespace calvora {

namespace {

// A fresh installation answers on its first line with the shipped answering machine, so the first
// call already leaves a message in mailbox 100. The user changes or removes the entry in the
// auto-run window.
bool addFirstAutoRunEntry(Database& db, const QString& appFolder, QString* reason) {
    AutoRunEntry entry;
    entry.filename = ToStoredPath(appFolder + QStringLiteral("scripts/samples/answermachine.cfe"));
    entry.tapidevice = tapi::SimulatedExchange::ConfiguredLineName(1);
    entry.autoload = 1;
    entry.autoactivate = 1;
    if (AutoRunTable(db).insert(entry))
        return true;
    *reason = db.lastError();
    return false;
}

struct Member {
    const char* name;
    DeliveredSchema::Which which;
    std::unique_ptr<Database> SystemDatabases::*opened;
};
const Member kPair[] = {{"voice.mdb", DeliveredSchema::Which::Voice, &SystemDatabases::voice},
                        {"fax.mdb", DeliveredSchema::Which::Fax, &SystemDatabases::fax}};

// Where a new database is made whole before it is put in place.
QString madeWholeAt(const QString& path) {
    return path + QStringLiteral(".new");
}

bool makeWhole(const QString& path, DeliveredSchema::Which which, QString* error) {
    const QString temporary = madeWholeAt(path);
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(temporary + suffix);
    QString reason;
    {
        Database db;
        if (!db.open(temporary, Database::OpenMode::CreateIfMissing))
            reason = db.lastError();
        else if (!DeliveredSchema::create(db, which, &reason) ||
                 (which == DeliveredSchema::Which::Voice &&
                  !addFirstAutoRunEntry(db, FolderOfPath(path), &reason)))
            db.close();
    }
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (reason.isEmpty())
        return true;
    QFile::remove(temporary);
    *error = NamingAFullDisk(path, QStringLiteral("The database %1 cannot be created: %2").arg(path, reason));
    return false;
}

// A database made whole that cannot be renamed stays beside its name for the next start.
bool putInPlace(const QString& path, QString* error) {
    if (RenameToNewName(madeWholeAt(path), path) == NewName::Made) {
        SyncFolderOf(path);
        return true;
    }
    *error = QStringLiteral("The database %1 cannot be created: it cannot be renamed into place").arg(path);
    return false;
}

// The two databases are made together, in a folder that holds neither: both are made whole under
// temporary names before either is put in place, so a start cut short leaves no half-made one. One
// cut short between the two renames leaves the second whole beside its name, and the next start
// puts it in place. One of the two found without the other is never made again: the other's
// mailboxes, or fax jobs and log, would be lost without a word.
enum class PairState { Both, Neither, SecondMadeWhole, OneMissing };

PairState pairState(const QString& appFolder, QString* missing) {
    QStringList absent;
    for (const Member& m : kPair)
        if (const QString path = appFolder + QString::fromLatin1(m.name); !QFileInfo::exists(path))
            absent << path;
    if (absent.isEmpty())
        return PairState::Both;
    if (absent.size() == qsizetype(std::size(kPair)))
        return PairState::Neither;
    *missing = absent.first();
    const QFileInfo made(madeWholeAt(*missing));
    return made.isFile() && !made.isSymLink() ? PairState::SecondMadeWhole : PairState::OneMissing;
}

QString missingText(const QString& missing) {
    return QStringLiteral("The database %1 does not exist. The program makes its two databases only in a "
                          "folder that holds neither of them: put the file back, or start in a new folder.")
        .arg(missing);
}

bool makePair(const QString& appFolder, QString* error) {
    for (const Member& m : kPair)
        if (!makeWhole(appFolder + QString::fromLatin1(m.name), m.which, error))
            return false;
    for (const Member& m : kPair)
        if (!putInPlace(appFolder + QString::fromLatin1(m.name), error))
            return false;
    return true;
}

bool openOne(const QString& path, std::unique_ptr<Database>& target, QString* error) {
    auto db = std::make_unique<Database>();
    if (!db->open(path, Database::OpenMode::CheckedExisting)) {
        *error = db->lastError();
        return false;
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

// Upgrades through the program's own connection to the file where it has one: a database opened on
// a full disk admits no other connection.
void upgradeFile(const QString& path, Database* programs, DeliveredSchema::Which which) {
    if (programs && programs->isOpen() && programs->path() == path) {
        upgradeOne(*programs, which);
        return;
    }
    Database own;
    if (own.open(path, Database::OpenMode::CheckedExisting))
        upgradeOne(own, which);
    else
        TraceError(QStringLiteral("main"), 3044, own.lastError(),
                   QStringLiteral("tq7311:UpgradeDatabaseSchema"));
}

} // namespace

QString CheckSystemDatabases(const QString& appFolder) {
    // Every database of the program, however old, has its first table (the mailboxes, the fax
    // jobs). One without it (an empty one, or another program's) would be filled with empty tables:
    // no mailbox 100, no line answering. It counts as damaged.
    for (const Member& m : kPair) {
        const QString path = appFolder + QString::fromLatin1(m.name);
        if (QFileInfo::exists(path))
            if (QString problem = Database::checkFile(path, DeliveredSchema::tables(m.which).first().name);
                !problem.isEmpty())
                return problem;
    }
    QString missing;
    switch (pairState(appFolder, &missing)) {
    case PairState::Both:
    case PairState::Neither:
        return QString();
    case PairState::SecondMadeWhole:
        return Database::checkFile(madeWholeAt(missing));
    case PairState::OneMissing:
        return missingText(missing);
    }
    return QString();
}

bool OpenSystemDatabases(const ProgramFolders& folders, SystemDatabases& databases, QString* error) {
    const QString appFolder = folders.root();
    QString missing;
    switch (pairState(appFolder, &missing)) {
    case PairState::Both:
        break;
    case PairState::Neither:
        if (!makePair(appFolder, error))
            return false;
        break;
    case PairState::SecondMadeWhole:
        if (!putInPlace(missing, error))
            return false;
        break;
    case PairState::OneMissing:
        *error = missingText(missing);
        return false;
    }
    for (const Member& m : kPair)
        if (!openOne(appFolder + QString::fromLatin1(m.name), databases.*m.opened, error))
            return false;
    return true;
}

void UpgradeDatabaseSchema(const ProgramFolders& folders, SystemDatabases& databases) {
    upgradeFile(folders.file(QStringLiteral("voice.mdb")), databases.voice.get(),
                DeliveredSchema::Which::Voice);
    const QString faxPath = folders.file(QStringLiteral("fax.mdb"));
    // Only a look at the folder: opening and closing the file ourselves would drop the locks our own
    // open connection holds on it, and another program's reader could then delete its journal.
    if (QFileInfo(faxPath).isFile())
        upgradeFile(faxPath, databases.fax.get(), DeliveredSchema::Which::Fax);
}

} // namespace calvora
