#pragma once
// Where the far ends of the user's running programs are listed, whatever program folder each runs
// on, so that calvora-phone finds the one program that runs without being told its folder. Each
// program lists its far-end socket while it listens, in a file named by its process number in a
// folder of the user's alone: $XDG_RUNTIME_DIR/calvora (emptied at each log-in) when the session
// has one, else Calvora/running in the user's data folder.
#include <QList>
#include <QString>

namespace calvora::tapi {

// The folder of the list, in file-system form ending in "/"; empty where there is none.
QString FarEndDirectoryPath();

// A program's entry in the list, from its construction to its end.
class FarEndEntry {
public:
    explicit FarEndEntry(const QString& socketPath);
    ~FarEndEntry();
    FarEndEntry(const FarEndEntry&) = delete;
    FarEndEntry& operator=(const FarEndEntry&) = delete;

private:
    QString m_path; // empty where it could not be written
};

struct RunningFarEnd {
    qint64 pid = 0;
    QString socketPath;
};
// The listed far ends that take a connection now: an entry left by a program that was killed
// leads nowhere and is passed over.
QList<RunningFarEnd> RunningFarEnds();

// The far-end socket calvora-phone rings through: that of $CALVORA_HOME where it is set (the user
// chose the program); else that of the one program that runs, or the default program folder's
// where none does. Empty with `error` naming each program where several run.
QString ChosenFarEnd(QString* error);

} // namespace calvora::tapi
