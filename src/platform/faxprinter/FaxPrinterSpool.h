#pragma once
// The fax printer: a spool folder into which the print queue's backend drops each printed job
// (PostScript or PDF). Every file that lands there is made into a fax page file under the name
// the owner gives and removed from the folder; the owner then hears of the finished job.
// Files whose names begin with "." are still being written and are left alone.
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

namespace calvora {

class FaxPrinterSpool : public QObject {
    Q_OBJECT
public:
    // `outputFileRequest` gives the stored or file-system path to write, "" when none is free.
    FaxPrinterSpool(QString spoolFsFolder, std::function<QString()> outputFileRequest,
                    QObject* parent = nullptr);

    // Creates the folder when missing, watches it and takes what already waits there.
    bool start(QString* error = nullptr);
    const QString& folder() const { return m_folder; }
    // Takes every finished job now waiting in the folder.
    void scan();

signals:
    // A job was made into `fsPath` (result 0), or could not be (result 1, with the reason).
    void PrintJobDone(const QString& fsPath, int result, const QString& error);

private:
    QString m_folder;
    std::function<QString()> m_outputFileRequest;
    QFileSystemWatcher m_watcher;
    QSet<QString> m_taking;
};

} // namespace calvora
