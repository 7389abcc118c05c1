#include "ui/fax/FaxDesk.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "fax/FaxJobs.h"
#include "platform/faxprinter/FaxPrinterSpool.h"

#include <QFileInfo>

namespace calvora {

FaxDesk::FaxDesk(std::function<SendFaxContext()> context, std::function<void()> checkFaxDevice,
                 bool faxEnabled, QWidget* owner)
    : QObject(owner), m_context(std::move(context)), m_checkFaxDevice(std::move(checkFaxDevice)),
      m_faxEnabled(faxEnabled), m_owner(owner) {}

FaxDesk::~FaxDesk() = default;

void FaxDesk::openSendFax(const QString& storedFile) {
    SendFaxWindow window(m_context(), m_owner);
    m_window = &window;
    window.FaxType = QStringLiteral("new");
    if (!storedFile.isEmpty() && FileExistsB(storedFile) && QFileInfo(ToFsPath(storedFile)).size() > 0)
        window.FaxFile = storedFile;
    window.LoadFax();
    Prompts().exec(window);
    m_window = nullptr;
    if (!window.Cancel && m_checkFaxDevice)
        m_checkFaxDevice();
}

bool FaxDesk::startPrinter(const QString& spoolFsFolder, const ProgramFolders& folders, QString* error) {
    m_printer = std::make_unique<FaxPrinterSpool>(
        spoolFsFolder, [&folders] { return ToFsPath(OutgoingFaxFile(folders, 0, 99999)); });
    connect(m_printer.get(), &FaxPrinterSpool::PrintJobDone, this, &FaxDesk::FaxitPrint_PrintJobDone);
    return m_printer->start(error);
}

void FaxDesk::FaxitPrint_PrintJobDone(const QString& fsPath, int result, const QString& error) {
    if (result != 0) {
        MsgBox(error);
        return;
    }
    const QString stored = ToStoredPath(fsPath);
    const bool usable = QFileInfo(fsPath).size() > 0;
    if (m_owner) {
        m_owner->showNormal();
        m_owner->raise();
        m_owner->activateWindow();
    }
    if (m_window) {
        m_window->closeModalChildren();
        if (usable)
            m_window->addPrintedFile(stored);
        return;
    }
    if (!m_faxEnabled) {
        MsgBox(QStringLiteral("Sending of faxes is not supported in this version."));
        return;
    }
    openSendFax(stored);
}

} // namespace calvora
