#pragma once
// The libraries the program opens only when it first needs them (sound files, resampling, tones
// and fax, TIFF pages, ODBC): checked once at start, in a process of their own so that this one
// still opens none of them before it needs them, and told in one message that names what to
// install. The process is a small program of its own (kLibraryCheckProgram, beside this one) that
// loads nothing but the C library, so that the check costs little more than opening them.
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
    explicit LibraryCheck(QString program, QObject* parent = nullptr);
    ~LibraryCheck() override;
    // Runs the check beside the event loop; what it finds goes to the error log (one entry each)
    // and into one message that waits for nobody.
    void start();

signals:
    void finished(const QStringList& problems);

private:
    void onFinished();

    QString m_program;
    QProcess m_process;
};

} // namespace calvora
