#pragma once
// The fax printer: a spool folder into which the print queue's backend drops each printed job
// (PostScript or PDF), written as the user who printed it. A job is taken only when it is this
// user's own: a regular file named as the backend names jobs ("calvorafax-job-" + job id + "-" +
// process id), owned by the user the program runs as and readable by that user alone; it is opened
// without following links, checked after opening, copied into a private folder and removed from
// the spool. Nothing else in the folder is read, moved or deleted. Ghostscript then makes the
// job's fax page file beside the event loop, one job after another, and the owner hears of it.
#include "platform/faxprinter/FaxDocument.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

namespace calvora {

// The folder the backend fills for the user the program runs as: "/var/spool/calvora-fax/" + the
// user's login name.
QString DefaultFaxPrinterFolder();

class FaxPrinterSpool : public QObject {
    Q_OBJECT
public:
    // `outputFileRequest` gives the stored or file-system path to write, "" when none is free.
    // Ghostscript works in private folders made below `workFsFolder`.
    FaxPrinterSpool(QString spoolFsFolder, QString workFsFolder, std::function<QString()> outputFileRequest,
                    const ConversionLimits& limits = {}, QObject* parent = nullptr);
    ~FaxPrinterSpool() override;

    // Refuses a folder that is not named by a full path; creates the folder, private, when it is
    // missing; refuses a folder that other users may change unless it is sticky (they could swap
    // the program's jobs there); watches it and takes the jobs that already wait.
    bool start(QString* error = nullptr);
    const QString& folder() const { return m_folder; }
    // Takes every finished job now waiting in the folder.
    void scan();
    // Whether a conversion runs or waits.
    bool busy() const { return m_running.conversion || !m_waiting.empty(); }

    static bool IsJobName(const QString& name);
    // Leftover private folders of a program that ended during a conversion.
    static void RemoveLeftovers(const QString& workFsFolder);

signals:
    // A job was made into `fsPath` (result 0), or could not be (result 1, with the reason).
    void PrintJobDone(const QString& fsPath, int result, const QString& error);

private:
    // Reads the job into a new conversion and removes it from the spool; false when the file is
    // not a job of this user, which then stays as it is.
    bool take(const QString& name);
    void convertNext();
    void finish(bool ok, const QString& error);

    QString m_folder;
    QString m_workFolder;
    std::function<QString()> m_outputFileRequest;
    ConversionLimits m_limits;
    QFileSystemWatcher m_watcher;
    struct Job {
        std::unique_ptr<FaxDocumentConversion> conversion;
        QString document; // the private copy
    };
    std::deque<Job> m_waiting;
    Job m_running;
    // Files seen and left alone, or taken but not removable, by name and file identity: each is
    // reported once and never taken again.
    QSet<QString> m_passed;
};

} // namespace calvora
