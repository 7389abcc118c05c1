#pragma once
// The libraries the program opens only when it first needs them (sound files, resampling, tones
// and fax, TIFF pages, ODBC): checked at start, in a process of their own so that this one still
// opens none of them before it needs them, and told in one message that names what to install.
// The process is a small program of its own (kLibraryCheckProgram, beside this one) that loads
// nothing but the C library, so that the check costs little more than opening them; a start whose
// libraries have not changed since a check found them all usable does not check again. A library
// that crashes the check as it loads is named, and the libraries after it are checked in another
// process. This process opens only the libraries a check has cleared (LibraryClearance).
#include "platform/loader/LazyLibrary.h"

#include <QHash>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <mutex>
#include <optional>
#include <vector>

namespace calvora {

// The file name of the check's program.
inline constexpr char kLibraryCheckProgram[] = "calvora-check-libraries";

// The one message for the user; "" when there is nothing to tell.
QString UnusableLibrariesMessage(const QStringList& problems);

// Runs the check program `program` to its end: why each library cannot be used, one a line; empty
// when all can.
QStringList UnusableLibraries(const QString& program);

// The libraries checked that this process may open: each one a check has cleared. One needed
// before the check at start has told it is checked then, by itself; a library that is not checked
// at all is not held back.
class LibraryClearance : public LibraryGate {
public:
    explicit LibraryClearance(QString program);
    QString refusal(const QString& fileName) override;
    // What a check found: by file name, "" for a library that may be opened, else why not.
    void record(const QHash<QString, QString>& verdicts);

private:
    QString m_program;
    std::mutex m_mutex;
    QHash<QString, QString> m_verdicts;
};

// A check run in as many processes as it takes: a process that crashes as it loads a library names
// that library, and the libraries after it are checked in the next one.
class LibraryCheckRounds {
public:
    LibraryCheckRounds(QString program, std::vector<LazyLibraryNeeds> libraries);
    // The arguments of the next process.
    QStringList arguments() const;
    // Takes what the finished process said; true when another is to run.
    bool take(const QString& said, const QProcess& process);

    // The user's message for each library that cannot be used, and for a check that could not run.
    const QStringList& problems() const { return m_problems; }
    // By file name: "" for a library found usable, else why it is not.
    const QHash<QString, QString>& verdicts() const { return m_verdicts; }
    // The files the loader opened, when every library was usable.
    const QStringList& loaded() const { return m_loaded; }
    // Whether every library was found usable.
    bool allUsable() const { return m_allUsable; }

private:
    QString m_program;
    std::vector<LazyLibraryNeeds> m_left;
    QStringList m_problems;
    QHash<QString, QString> m_verdicts;
    QStringList m_loaded;
    bool m_allUsable = true;
};

class LibraryCheck : public QObject {
    Q_OBJECT
public:
    // `verdictFile` keeps a check that found every library usable, with the stamps of the files the
    // loader opened for them (and of what decides which files it opens): while all of them stay as
    // they were, a start takes that verdict instead of checking again. Empty: each start checks.
    // What the check finds goes to `clearance` too, when there is one.
    explicit LibraryCheck(QString program, QString verdictFile = QString(),
                          LibraryClearance* clearance = nullptr);
    ~LibraryCheck() override;
    // Runs the check beside the event loop; what it finds goes to the error log (one entry each)
    // and into one message that waits for nobody.
    void start();

signals:
    void finished(const QStringList& problems);

private:
    void onFinished();

    void startRound();

    QString m_program;
    QString m_verdictFile;
    LibraryClearance* m_clearance;
    std::optional<LibraryCheckRounds> m_rounds;
    QProcess m_process;
};

} // namespace calvora
