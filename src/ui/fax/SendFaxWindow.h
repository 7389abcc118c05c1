#pragma once
// The Send-a-Fax window (`Sendfax_1`): recipient or broadcast list, sender, subject, cover page,
// comments, attachments, send time, resolution and calling card. Openers set `FaxType` and
// `FaxFile` (or `FaxID` to resubmit a logged job), call `LoadFax`, show it modally through the
// prompter and read `Cancel`: false once a fax was queued.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "fax/FaxNumberHistory.h"
#include "fax/FaxSubmission.h"
#include "ui/fax/FaxContext.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QToolBar;
class QVBoxLayout;

namespace calvora {

class FaxBroadcastWindow;
class FaxDocumentConversion;

class SendFaxWindow : public QDialog {
    Q_OBJECT
public:
    explicit SendFaxWindow(SendFaxContext context, QWidget* parent = nullptr);
    ~SendFaxWindow() override;

    QString FaxType = QStringLiteral("new");
    QString FaxFile;
    QString FaxID;
    // True until a fax was queued.
    bool Cancel = true;
    void LoadFax();

    // The fax printer's new page file, appended as an entry while the list has room.
    bool addPrintedFile(const QString& storedPath);
    // Closes the cover preview or fax log shown over this window.
    void closeModalChildren();

    // The window's contents as the submission reads them.
    FaxForm form() const;

private:
    void build();
    // The numbers dialled before and the resolution last used.
    void loadSettings();
    void buildCommands(QVBoxLayout* root);
    QWidget* buildRecipient();
    QWidget* buildSender();
    QLayout* buildBody();
    QWidget* buildSendTime();
    QWidget* buildResolution();
    void buildAttachments(QVBoxLayout* right);
    void mSendFax_Click();
    void mBroadcast_Click();
    void mEmail_Click();
    void mLoadCoverSheet_Click();
    void mSaveCoversheet_Click();
    void FaxLog_Click();
    void AddAttachmentbutton_Click();
    // Lists a checked fax page file (in the temporary folder) as a copy in the outgoing folder.
    void attachPrepared(const QString& preparedFsPath);
    // Lists an attachment by its stored path.
    void addAttachment(const QString& storedPath);
    void DeleteAttachmentbutton_Click();
    void ViewButton_Click();
    void SaveAttachmentButton_Click();
    void CoverPage_Click();
    void FaxNumber_Click();
    void Phonebookbutton_Click();
    void AddThoPhoneBookButton_Click();
    void loadJob();
    // Hands the jobs to the fax server (workstation): true once every one was taken.
    bool submitToServer(const QStringList& statements, const QStringList& attachments);
    void setRecipientEnabled(bool enabled);
    bool broadcastMode() const;
    void showCoverPreview();
    QString tempFile(const QString& name) const;

    SendFaxContext m_context;
    FaxNumberHistory m_history;
    std::unique_ptr<FaxBroadcastWindow> m_broadcast;
    // A chosen document that Ghostscript is making into fax pages.
    std::unique_ptr<FaxDocumentConversion> m_conversion;
    QList<QPointer<QDialog>> m_modalChildren;

    QComboBox* m_faxNumber = nullptr;
    QLineEdit* m_faxName = nullptr;
    QLineEdit* m_faxCompany = nullptr;
    QLineEdit* m_fromName = nullptr;
    QLineEdit* m_fromPhone = nullptr;
    QLineEdit* m_fromFax = nullptr;
    QLineEdit* m_fromCompany = nullptr;
    QLineEdit* m_faxSubject = nullptr;
    QComboBox* m_coverPage = nullptr;
    QPlainTextEdit* m_faxComments = nullptr;
    QRadioButton* m_sendAsap = nullptr;
    QRadioButton* m_sendTimed = nullptr;
    QLineEdit* m_sendTH = nullptr;
    QLineEdit* m_sendTM = nullptr;
    QLineEdit* m_sendDD = nullptr;
    QLineEdit* m_sendDM = nullptr;
    QLineEdit* m_sendDY = nullptr;
    QRadioButton* m_resolutionStandard = nullptr;
    QRadioButton* m_resolutionFine = nullptr;
    QCheckBox* m_useCallingCard = nullptr;
    QListWidget* m_attachmentList = nullptr;
    QToolBar* m_toolBar = nullptr;
    QList<QWidget*> m_recipientControls;
};

} // namespace calvora
