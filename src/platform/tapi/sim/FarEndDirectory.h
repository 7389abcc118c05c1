#pragma once
// Where the far ends of the user's running programs are listed, whatever program folder each runs
// on, so that calvora-phone finds the one program that runs without being told its folder. Each
// program lists its far-end socket while it listens, in a file named by its process number in a
// folder of the user's alone: $XDG_RUNTIME_DIR/calvora (emptied at each log-in) when the session
// has one, else Calvora/running in the user's data folder. A folder of the list that is a link,
// another user's, or one others may write to is neither written nor read: whoever may write there
// could lead calvora-phone to a listener of his own.
#include <QList>
#include <QString>

namespace calvora::tapi {

// The folder of the list, in file-system form ending in "/"; empty where there is none.
QString FarEndDirectoryPath();

// A program's entry in the list, from its construction to its end. Where the program cannot be
// listed, the warning output says why once.
class FarEndEntry {
public:
    explicit FarEndEntry(const QString& socketPath);
    ~FarEndEntry();
    FarEndEntry(const FarEndEntry&) = delete;
    FarEndEntry& operator=(const FarEndEntry&) = delete;

private:
    QString m_path; // empty where it could not be written
};

// An entry holds a socket's path, which a socket's address holds whole: anything longer is no
// program's entry, and no more of it is read.
constexpr qint64 kMaxFarEndEntryBytes = 108;

struct RunningFarEnd {
    qint64 pid = 0;
    QString socketPath;
};
// The listed far ends where a program of this user listens now, newest first. Each entry of the
// user's own that leads to no such program (a program that was killed, a socket another user
// listens at now, a second entry of the same socket, a file too long to be an entry) is removed;
// a link, or a file of another user, is left where it is and not read. Empty with `refused` set
// when the folder of the list is not to be read.
QList<RunningFarEnd> RunningFarEnds(QString* refused = nullptr);

// The far-end socket calvora-phone rings through: that of $CALVORA_HOME where it is set (the user
// chose the program); else that of the one program that runs, or the default program folder's
// where none does. Empty with `error` naming each program where several run, or why the list of
// running programs is not read.
QString ChosenFarEnd(QString* error);

} // namespace calvora::tapi
