#pragma once
// The fax work of the main window: the Send-a-Fax window for a new fax, and the fax printer whose
// printed documents are added to the open Send-a-Fax window or open a new one.
#include "ui/fax/SendFaxWindow.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace calvora {

class FaxPrinterSpool;

class FaxDesk : public QObject {
    Q_OBJECT
public:
    // `context` is asked each time a window opens (the sender may have changed); `checkFaxDevice`
    // runs after a fax was queued.
    FaxDesk(std::function<SendFaxContext()> context, std::function<void()> checkFaxDevice, bool faxEnabled,
            QWidget* owner);
    ~FaxDesk() override;

    // Opens a new Send-a-Fax window, with the page file attached when it exists and is not empty.
    void openSendFax(const QString& storedFile = QString());
    SendFaxWindow* sendFaxWindow() const { return m_window; }

    // Watches the fax printer's spool folder; false with a reason when it cannot.
    bool startPrinter(const QString& spoolFsFolder, const ProgramFolders& folders, QString* error);
    FaxPrinterSpool* printer() const { return m_printer.get(); }
    void FaxitPrint_PrintJobDone(const QString& fsPath, int result, const QString& error);

private:
    std::function<SendFaxContext()> m_context;
    std::function<void()> m_checkFaxDevice;
    bool m_faxEnabled;
    QWidget* m_owner;
    QPointer<SendFaxWindow> m_window;
    std::unique_ptr<FaxPrinterSpool> m_printer;
};

} // namespace calvora
