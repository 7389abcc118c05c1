#pragma once
// "Message Overview": every message of every mailbox in one sortable list, a player for voice
// messages, the viewer for faxes, a comment box over the message's information file, and the
// commands that delete and forward messages.
#include "ui/voicemail/VoiceMailContext.h"
#include "voicemail/MailboxList.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageList.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QAction;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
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
    QToolBar* buildToolBar();
    QMenuBar* buildMenus();
    void setUpList();
    QWidget* buildCommentFrame();
    QStatusBar* buildStatusBar();
    // The mailboxes' policies, the stored sort order and the messages.
    void loadSettings();
    void buildList();
    void showRows();
    void MessageViewBox_Click();
    void commentSwitch();
    void SaveMessageComment();
    void setCounts(int newCount, int oldCount);
    // A workstation's requests: each waits behind the progress window for the server's answer.
    bool connectedToServer() const;
    bool askServer(const QString& label, const std::function<void()>& request);
    std::optional<MessageListing> serverMessageLog();
    void openFromServer(const MessageListRow& row);
    bool removeMessage(const MessageListRow& row, MessageRemover& remover);
    QList<MailboxListEntry> serverMailboxes();
    void adjustCounts(bool wasNew, bool wasOld);
    void send(const QString& command);
    void play(const QString& file);
    void showFax(const QString& file);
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
