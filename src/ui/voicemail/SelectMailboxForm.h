#pragma once
// "Mailbox List Form": every mailbox on a row, its name and number each in a column under its
// heading, to choose one, to open the mailbox editor for one (or a new one), or to delete one with
// its rows, folders and greeting.
#include "ui/voicemail/VoiceMailContext.h"
#include "voicemail/MailboxList.h"

#include <QDialog>
#include <QStringList>

class QTreeWidget;
class QPushButton;

namespace calvora {

class SelectMailboxForm : public QDialog {
    Q_OBJECT
public:
    explicit SelectMailboxForm(const VoiceMailContext& context, QWidget* parent = nullptr);

    // The chosen mailbox as stored, once Ok chose one.
    QString MailboxNumber;
    // True until Ok chooses a mailbox.
    bool Cancel = true;
    // The mailbox preselected when the list is filled.
    QString DefaultBox;
    // "edit", "delete", "select" or "justselect": the caption and what a double click does.
    void ShowOptions(const QString& optionType);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillMailboxList();
    void Okbutton_Click();
    void EditButton_Click();
    void NewButton_Click();
    void DeleteButton_Click();
    QString selectedNumber() const;

    VoiceMailContext m_context;
    QString m_listMode;
    MailboxOrder m_order = MailboxOrder::ByNumber;
    QStringList m_numbers;
    QTreeWidget* m_list;
    QPushButton* m_ok;
};

} // namespace calvora
