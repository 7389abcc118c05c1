#include "platform/faxprinter/FaxDocument.h"

#include "platform/faxengine/FaxPages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace calvora {

namespace {

bool Fail(const QString& outFsPath, QString* error, const QString& reason) {
    QFile::remove(outFsPath);
    if (error)
        *error = reason;
    return false;
}

bool LooksLikeTiff(const QString& fsPath) {
    QFile file(fsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

} // namespace

bool ConvertToFaxPages(const QString& documentFsPath, const QString& outFsPath, bool fine, QString* error,
                       int timeoutMs) {
    QFile::remove(outFsPath);
    QProcess gs;
    // -dSAFER keeps a printed document from reading or writing other files.
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=tiffg3"),
              fine ? QStringLiteral("-r204x196") : QStringLiteral("-r204x98"),
              fine ? QStringLiteral("-g1728x2156") : QStringLiteral("-g1728x1078"),
              QStringLiteral("-dFIXEDMEDIA"), QStringLiteral("-dPDFFitPage"),
              QStringLiteral("-sOutputFile=") + outFsPath, QStringLiteral("--"), documentFsPath});
    if (!gs.waitForStarted(timeoutMs))
        return Fail(outFsPath, error,
                    QStringLiteral("Ghostscript (gs) could not be started: ") + gs.errorString());
    if (!gs.waitForFinished(timeoutMs)) {
        gs.kill();
        gs.waitForFinished(2000);
        return Fail(outFsPath, error,
                    QStringLiteral("Ghostscript did not finish %1 within %2 seconds")
                        .arg(QFileInfo(documentFsPath).fileName())
                        .arg(timeoutMs / 1000));
    }
    if (gs.exitStatus() != QProcess::NormalExit || gs.exitCode() != 0 || QFileInfo(outFsPath).size() == 0 ||
        faxengine::TiffPageCount(outFsPath) == 0) {
        const QString said =
            QString::fromLocal8Bit(gs.readAllStandardError() + gs.readAllStandardOutput()).trimmed();
        return Fail(outFsPath, error,
                    QFileInfo(documentFsPath).fileName() +
                        QStringLiteral(" is not a document that can be faxed") +
                        (said.isEmpty() ? QString() : QStringLiteral(": ") + said.left(300)));
    }
    return true;
}

bool PrepareFaxImage(const QString& outFsPath, const QString& sourceFsPath, QString* error) {
    QString reason;
    if (LooksLikeTiff(sourceFsPath)) {
        if (faxengine::JoinFaxPages({sourceFsPath}, outFsPath, &reason))
            return true;
        return Fail(outFsPath, error, reason);
    }
    return ConvertToFaxPages(sourceFsPath, outFsPath, true, error);
}

} // namespace calvora
