#pragma once
// Documents made into fax page files: PostScript and PDF through Ghostscript's "tiffg3" device,
// TIFF pages checked and rewritten as G3 fax pages. A document is code that Ghostscript runs, so it
// runs in safe mode, in a private folder of its own that is also its temporary folder (safe mode
// lets a document read and write its temporary folder), and within limits of time, output size and
// pages; the folder and everything in it go when the conversion ends.
#include "base/ChildProcess.h"
#include "base/ProcessProgress.h"
#include "base/Timer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace calvora {

// How long Ghostscript may work on one document: the processor time it may use, and the time it
// may sleep without using any (ProcessProgress). A busy machine that keeps it waiting for a
// processor does not count.
inline constexpr int kGhostscriptTimeoutMs = 60000;

struct ConversionLimits {
    int timeoutMs = kGhostscriptTimeoutMs;
    // All that Ghostscript writes for one document, its temporary files included.
    qint64 maxOutputBytes = 128 * 1024 * 1024;
    int maxPages = 200;
};

// One document through Ghostscript. Either started and heard of through `finished` (the event loop
// runs on meanwhile), or run to its end in place.
class FaxDocumentConversion : public QObject {
    Q_OBJECT
public:
    // The private folder is made below `workParentFsFolder` (the system's temporary folder when
    // empty).
    FaxDocumentConversion(bool fine, const ConversionLimits& limits, const QString& workParentFsFolder = {},
                          QObject* parent = nullptr);
    ~FaxDocumentConversion() override;

    // A file of that name inside the private folder, where a document may be placed before the
    // start; "" when the folder could not be made.
    QString workFsPath(const QString& name) const;
    // The fax pages once `finished` reported success; they stay until this object goes.
    QString pagesFsPath() const;

    void start(const QString& documentFsPath);
    // Starts and waits for the end; the result of `finished`.
    bool run(const QString& documentFsPath, QString* error);

signals:
    void finished(bool ok, const QString& error);

private:
    void watch();
    void onFinished();
    void stop(const QString& reason);
    void fail(const QString& reason);
    qint64 writtenBytes() const;

    bool m_fine;
    ConversionLimits m_limits;
    std::unique_ptr<QTemporaryDir> m_work;
    HelperProcess m_gs;
    Timer m_watch;
    QElapsedTimer m_elapsed;
    std::optional<ProcessProgress> m_progress;
    QString m_document;
    QString m_stopReason;
    bool m_done = false;
    bool m_ok = false;
    QString m_error;
};

// Writes `outFsPath` as a G3 fax TIFF of the document; false with a reason, and no output left,
// when the document cannot be read. Waits for Ghostscript: for documents the user chose.
bool ConvertToFaxPages(const QString& documentFsPath, const QString& outFsPath, bool fine, QString* error,
                       const ConversionLimits& limits = {});

// Whether the file begins as a TIFF file does.
bool IsTiffFile(const QString& fsPath);

// The check and conversion of a chosen attachment: a fax TIFF is rewritten as it is, any other
// document goes through Ghostscript. The output exists afterwards exactly when the source was usable.
bool PrepareFaxImage(const QString& outFsPath, const QString& sourceFsPath, QString* error = nullptr);

// Moves a finished page file into place (a copy where a rename cannot cross file systems).
bool MoveFaxPages(const QString& fromFsPath, const QString& toFsPath);

} // namespace calvora
