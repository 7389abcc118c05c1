#pragma once
// The broadcast recipient list (`frmFaxBroadcast`): rows of fax number, name and company, added
// by hand, from the phone book or from a list file. `Cancel` stays true until Ok accepted a list.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "fax/FaxSubmission.h"

#include <QDialog>

class QTreeWidget;

namespace calvora {

class Database;

class FaxBroadcastWindow : public QDialog {
    Q_OBJECT
public:
    FaxBroadcastWindow(const Edition& edition, const ProgramFolders& folders, Database& voiceDb,
                       QWidget* parent = nullptr);

    bool Cancel = true;
    QList<FaxRecipient> recipients() const;
    void addRecipient(const FaxRecipient& recipient);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddAttachmentbutton_Click();
    void EditButton_Click();
    void Phonebookbutton_Click();
    void OpenButton_Click();
    void SaveButton_Click();
    void DeleteAttachmentbutton_Click();
    void Okbutton_Click();
    // The add and edit dialog; nullopt when cancelled.
    std::optional<FaxRecipient> editRecipient(const QString& caption, const FaxRecipient& start);

    const Edition& m_edition;
    const ProgramFolders& m_folders;
    Database& m_voiceDb;
    int m_nextRecipientNumber = 0;
    QTreeWidget* m_list = nullptr;
    bool m_columnsShared = false;
};

} // namespace calvora
