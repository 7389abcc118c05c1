#pragma once
// The libraries the program opens only when it first needs them (sound files, resampling, tones
// and fax, TIFF pages, ODBC): checked once at start, in a process of their own so that this one
// still opens none of them before it needs them, and told in one message that names what to
// install.
#include <QObject>
#include <QProcess>
#include <QStringList>

namespace calvora {

// Why each of those libraries cannot be used, opening them in this process; empty when all can.
QStringList UnusableLibraries();

// The one message for the user; "" when there is nothing to tell.
QString UnusableLibrariesMessage(const QStringList& problems);

class LibraryCheck : public QObject {
    Q_OBJECT
public:
    // `program` with `arguments` prints UnusableLibraries(), one a line.
    LibraryCheck(QString program, QStringList arguments, QObject* parent = nullptr);
    // Runs the check beside the event loop; what it finds goes to the error log (one entry each)
    // and into one message that waits for nobody.
    void start();

signals:
    void finished(const QStringList& problems);

private:
    void onFinished();

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
};

} // namespace calvora
