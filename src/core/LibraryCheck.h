#pragma once
// The libraries the program opens only when it first needs them (sound files, resampling, tones
// and fax, TIFF pages, ODBC): checked at start, in a process of their own so that this one still
// opens none of them before it needs them, and told in one message that names what to install.
// The process is a small program of its own (kLibraryCheckProgram, beside this one) that loads
// nothing but the C library, so that the check costs little more than opening them; a start whose
// libraries have not changed since a check found them all usable does not check again.
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace calvora {

// The file name of the check's program.
inline constexpr char kLibraryCheckProgram[] = "calvora-check-libraries";

// The one message for the user; "" when there is nothing to tell.
QString UnusableLibrariesMessage(const QStringList& problems);

// Runs the check program `program` to its end: why each library cannot be used, one a line; empty
// when all can.
QStringList UnusableLibraries(const QString& program);

class LibraryCheck : public QObject {
    Q_OBJECT
public:
    // `verdictFile` keeps a check that found every library usable, with the stamps of the files the
    // loader opened for them (and of what decides which files it opens): while all of them stay as
    // they were, a start takes that verdict instead of checking again. Empty: each start checks.
    explicit LibraryCheck(QString program, QString verdictFile = QString(), QObject* parent = nullptr);
    ~LibraryCheck() override;
    // Runs the check beside the event loop; what it finds goes to the error log (one entry each)
    // and into one message that waits for nobody.
    void start();

signals:
    void finished(const QStringList& problems);

private:
    void onFinished();

    QString m_program;
    QString m_verdictFile;
    QProcess m_process;
};

} // namespace calvora
