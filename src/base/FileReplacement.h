#pragma once
// A whole file written under a temporary name beside its target and renamed over it, so that the
// target holds either its old content or the new, whole. The temporary file is made new, never
// through a link, with the rights a new file of its readers has (NewFileMode: never writable by
// others, whose write would stop the next start), and removed unless it was put in place. What
// stands at the target's name, where the temporary file lies and which rights the file takes are
// the writer's options (Options), so that no caller looks or sets them by hand. A write is staged
// first and placed after, so that several files can be staged and then placed together.
#include "base/RegularFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace calvora {

class FileReplacement {
public:
    // What the new file does with what stands at the target's name.
    enum class AtName {
        // Takes the name whatever stands there: a link (never what it leads to), a pipe, a device;
        // a folder refuses it. Nothing is ever written through what stood there.
        Replace,
        // Takes the name only from a regular file of one name, or where nothing stands. Anything
        // else (a link, a file with a second hard link, a folder, a pipe, a device) is refused,
        // named with what it is (OwnFileOrNothingAt), and left where it is: for a record the
        // program reads back, where what was put at its name is to be told, not removed.
        LeaveAllButItsOwnFile,
        // Takes the name only where nothing at all stands; a name taken meanwhile refuses it.
        OnlyWhereFree,
    };
    // Where the temporary file lies: at a new hidden name ending in ".part" (a leftover the start
    // removes from a mailbox or the temp folder), or at the target's own "<name>.next", for a record
    // of the program folder or a settings file: the file a killed write left there is made anew, and
    // anything else there is refused, named with what it is, and left where it is.
    enum class Temporary { Hidden, Next };
    // The rights of the file put in place: a new file's, for its readers; or those of the regular
    // file it replaces (a script shared from a common folder stays readable to the others), but a
    // secret's file (Readers::OwnerAlone) is the owner's alone all the same.
    enum class Rights { New, OfTheReplaced };
    struct Options {
        Readers readers = Readers::AsUmask;
        AtName atName = AtName::Replace;
        Temporary temporary = Temporary::Hidden;
        Rights rights = Rights::New;
    };

    // Makes the temporary file beside `fsPath`. A regular file at the name that its owner may not
    // write is refused, as is what `options.atName` leaves.
    FileReplacement(QString fsPath, Options options);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The temporary file, open for writing until it is staged, or -1 when it could not be made.
    int descriptor() const { return m_fd; }
    // Why the file could not be made, staged or placed, naming it; empty while nothing failed.
    const QString& error() const { return m_error; }
    // Whether the file was put at its name.
    bool placed() const { return m_placed; }

    // Whether the file, and then the folder after the rename, are synced: a file kept through a
    // power cut, or one whose loss is no harm (a record the next start makes anew).
    enum class Sync { Yes, No };
    // Writes `content` into the temporary file and closes it, staged to be placed. False with the
    // reason, naming the file, and the temporary file removed.
    bool stage(const QByteArray& content, Sync sync, QString* error = nullptr);
    // A library that rewrites a file by its name (QSettings its INI file): given the temporary
    // file's name, holding what was staged, it writes there, false with the reason when it cannot.
    using WriterByName = std::function<bool(const QString& fsPath, QString* reason)>;
    // Stages what `write` makes of `content`. The library is handed the temporary name only while
    // it still stands for the file made here, and what it leaves there is read back as a regular
    // file and staged in a file made anew: the file placed is this writer's own, with its rights.
    bool stageThrough(const QByteArray& content, const WriterByName& write, Sync sync,
                      QString* error = nullptr);
    // Renames the staged file to the target, looking at both names again just before. False with
    // the reason, naming the file, and the temporary file removed.
    bool place(QString* error = nullptr);
    // stage() and place().
    bool commit(const QByteArray& content, Sync sync, QString* error = nullptr);
    // Places several staged files together: every name is looked at before any is taken, so that
    // what one refuses keeps every file as it was; only a rename the system refuses after others
    // were made keeps part. False when any was not placed; each one's error() says why.
    static bool placeTogether(const std::vector<FileReplacement*>& files);

private:
    // Makes the temporary file with its rights; false with m_error.
    bool prepare();
    // Makes the temporary file; false with m_error.
    bool makeTemporary();
    // Whether what stands at the target's name may be replaced now; false with the reason.
    bool mayReplace(QString* reason) const;
    // Whether the staged file may be placed now: the target as mayReplace, and the temporary name
    // still standing for the file staged there. False with m_error.
    bool mayPlace();
    // Writes into the open temporary file, syncs and closes it; false with the reason.
    bool writeAndClose(const QByteArray& content, Sync sync, QString* reason);
    // Closes and removes the temporary file, where there is one.
    void discard();
    bool fail(const QString& reason, QString* error);

    QString m_target;
    Options m_options;
    QString m_temporary;
    QString m_error;
    int m_fd = -1;
    // The staged file, once written and closed.
    std::optional<FileIdentity> m_staged;
    Sync m_sync = Sync::Yes;
    bool m_placed = false;
};

} // namespace calvora
