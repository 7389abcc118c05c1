#include "platform/faxprinter/FaxPrinterSpool.h"

#include "platform/faxprinter/FaxDocument.h"

#include <QDir>
#include <QFile>

namespace calvora {

FaxPrinterSpool::FaxPrinterSpool(QString spoolFsFolder, std::function<QString()> outputFileRequest,
                                 QObject* parent)
    : QObject(parent), m_folder(std::move(spoolFsFolder)), m_outputFileRequest(std::move(outputFileRequest)) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scan(); });
}

bool FaxPrinterSpool::start(QString* error) {
    if (!QDir().mkpath(m_folder) || !m_watcher.addPath(m_folder)) {
        if (error)
            *error =
                QStringLiteral("The fax printer folder ") + m_folder + QStringLiteral(" cannot be watched");
        return false;
    }
    scan();
    return true;
}

void FaxPrinterSpool::scan() {
    // The owner's handler may run the event loop (a modal Send-a-Fax window), and a job printed
    // meanwhile is taken by a nested scan; a document already being taken is skipped there.
    for (;;) {
        QString document;
        const QFileInfoList files =
            QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
        for (const QFileInfo& file : files)
            if (!m_taking.contains(file.absoluteFilePath())) {
                document = file.absoluteFilePath();
                break;
            }
        if (document.isEmpty())
            return;
        m_taking.insert(document);
        const QString output = QString(m_outputFileRequest()).replace(u'\\', u'/');
        QString error;
        if (output.isEmpty())
            error = QStringLiteral("There is no free name for a fax page file in the faxout folder");
        else if (!ConvertToFaxPages(document, output, true, &error))
            error = QStringLiteral("The printed document could not be made into fax pages: ") + error;
        // The job is taken either way, so a bad document is not tried again and again; one that
        // cannot be removed stays marked as taken for as long as the program runs.
        const bool removed = QFile::remove(document);
        if (!removed)
            qWarning("The printed document %s cannot be removed from the fax printer folder.",
                     qPrintable(document));
        emit PrintJobDone(output, error.isEmpty() ? 0 : 1, error);
        if (removed)
            m_taking.remove(document);
    }
}

} // namespace calvora
