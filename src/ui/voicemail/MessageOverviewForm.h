#pragma once
// "Message Overview": every message of every mailbox in one sortable list, a player for voice
// messages, the viewer for faxes, a comment box over the message's information file, and the
// commands that delete and forward messages.
#include "ui/voicemail/VoiceMailContext.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageList.h"

#include <QDialog>
#include <QHash>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace calvora {

class MediaControl;

class MessageOverViewform : public QDialog {
    Q_OBJECT
public:
    explicit MessageOverViewform(const VoiceMailContext& context, QWidget* parent = nullptr);
    ~MessageOverViewform() override;

    // The content file of the message whose comment the comment box holds.
    QString Currentfile;
    void loadmessageinfo();
    // Builds the list again from the store.
    void mRefresh_Click();
    void menuPlayCurrent_Click();
    void MenuPlayNext_Click();
    void MenuPlayPrevious_Click();
    void MenuDeleteSelected_Click();
    void MenuDeleteAll_Click();
    void menuCopyMessage_Click();

    void done(int result) override;

private:
    void buildList();
    void showRows();
    void MessageViewBox_Click();
    void commentSwitch();
    void SaveMessageComment();
    void setCounts(int newCount, int oldCount);
    void adjustCounts(bool wasNew, bool wasOld);
    void send(const QString& command);
    QTreeWidgetItem* selectedItem() const;
    MessageListRow* rowOf(QTreeWidgetItem* item);
    void selectIndex(int index);

    VoiceMailContext m_context;
    MessagePolicies m_policies;
    MessageSort m_sort;
    QList<MessageListRow> m_rows; // in the list's order
    int m_newCount = 0;
    int m_oldCount = 0;
    MediaControl* m_media;
    QTreeWidget* m_list;
    QPlainTextEdit* m_comment;
    QLabel* m_timerbox;
    QLabel* m_oldbox;
    QLabel* m_newbox;
    QLabel* m_notice;
    QHash<QString, QAction*> m_buttons;
    QHash<QString, QAction*> m_menuItems;
};

} // namespace calvora
