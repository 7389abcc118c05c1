/*
 * Lists a mailbox's voice and fax messages in a sortable tree, plays or shows the current one,
 * keeps a comment per message, and deletes or forwards messages. buildList loads MessageListRow
 * values into m_rows, either from the local database or, on a workstation, from the server's
 * message log. m_sort then orders them and showRows rebuilds the tree; each item carries its row
 * key, so rowOf can map an item back to its row. Currentfile names the message whose comment is in
 * the comment box, and SaveMessageComment must run before Currentfile changes or the items are
 * rebuilt. Playback goes through the MediaControl, mostly via send, which keeps the Stop menu item
 * enabled only while the media is playing.
 */
#include "ui/voicemail/MessageOverviewForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationMessages.h"
#include "platform/db/Database.h"
#include "ui/common/CaptionWidths.h"
#include "ui/common/DesktopFiles.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/fax/FaxPageViewer.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/voicemail/LoadMessagesForm.h"
#include "ui/voicemail/MediaControl.h"
#include "ui/voicemail/MultiSelectForm.h"
#include "voicemail/MailboxList.h"
#include "voicemail/MessageListSettings.h"
#include "voicemail/MessageStore.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Item data role on column 0 that holds row.key; rowOf matches against it.
constexpr int kKeyRole = Qt::UserRole;

// Columns with their header texts and widths (twips / 15 as pixels); 5 and 6 are hidden.
const std::pair<const char*, int> kColumns[] = {{"Mbox No.", 2469},
                                                {"Name", 4410},
                                                {"Date/Time", 3528},
                                                {"Length", 1411},
                                                {"New/Old", 1764},
                                                {"", 0},
                                                {"", 0}};

} // namespace

MessageOverViewform::MessageOverViewform(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_media(new MediaControl(context.sound, this)),
      m_list(new QTreeWidget), m_comment(new QPlainTextEdit), m_timerbox(new QLabel), m_oldbox(new QLabel),
      m_newbox(new QLabel), m_notice(NoticeLabel("soundnotice")) {
    setObjectName(QStringLiteral("MessageOverViewform"));
    setWindowTitle(QStringLiteral("Message Overview"));

    // The parts are built before the layout. setUpList needs m_list, which the initializer list
    // has already created.
    QToolBar* toolBar = buildToolBar();
    QMenuBar* menus = buildMenus();
    setUpList();
    QWidget* frame = buildCommentFrame();
    QStatusBar* status = buildStatusBar();

    auto* layout = new QVBoxLayout(this);
    // setMenuBar places the menus above everything else instead of adding them to the widget
    // stack.
    layout->setMenuBar(menus);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    layout->addWidget(frame);
    // Above the status bar, where the window can give it the lines a long notice takes.
    layout->addWidget(m_notice);
    layout->addWidget(status);
    resize(960, 520);

    // Code 1 is a finished play: stopping and rewinding lets Play start the message over. Other
    // codes are ignored here.
    connect(m_media, &MediaControl::Done, this, [this](int code) {
        if (code == 1) {
            send(QStringLiteral("stop"));
            send(QStringLiteral("prev"));
        }
    });
    // The position is shown in whole seconds: 1500 ms displays "1".
    connect(m_media, &MediaControl::StatusUpdate, this,
            [this](qint64 ms) { m_timerbox->setText(QString::number(ms / 1000)); });

    // On fax server and workstation editions, Play Current becomes Show Current and the pause and
    // stop controls are hidden. These lookups depend on the exact names given in buildMenus and
    // buildToolBar.
    if (m_context.edition.isFaxServer() || m_context.edition.isWorkstation()) {
        m_menuItems.value(QStringLiteral("menuPlayCurrent"))->setText(QStringLiteral("Show Current"));
        for (const char* name : {"menuPausePlaying", "MenuStopPlaying"})
            m_menuItems.value(QString::fromLatin1(name))->setVisible(false);
        for (const char* key : {"pause", "stop", "play"})
            m_buttons.value(QString::fromLatin1(key))->setVisible(false);
    }
    // Runs last because it fills the list and calls MessageViewBox_Click, which needs the buttons
    // and menu items to exist.
    loadSettings();
}

QToolBar* MessageOverViewform::buildToolBar() {
    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("Toolbar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is registered in m_buttons under its key, so other methods can rename, hide or
    // disable it later.
    auto addButton = [&](const char* caption, const char* key, auto handler) {
        QAction* a = toolBar->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(key));
        m_buttons.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    addButton("&Previous", "previous", [this] { MenuPlayPrevious_Click(); });
    addButton("&Next", "next", [this] { MenuPlayNext_Click(); });
    addButton("&Pause", "pause", [this] { send(QStringLiteral("pause")); });
    addButton("&Stop", "stop", [this] {
        send(QStringLiteral("stop"));
        send(QStringLiteral("prev"));
    });
    QAction* play = addButton("&Play", "play", [this] { menuPlayCurrent_Click(); });
    // A fax shows "Open" here: the buttons beside it stay where they were.
    HoldWidthAcrossCaptions(*toolBar, *play, {QStringLiteral("&Play"), QStringLiteral("Open")});
    QAction* deleteButton = addButton("&Delete", "delete", [this] { MenuDeleteSelected_Click(); });
    auto* deleteMenu = new QMenu(this);
    QAction* dropSelected = deleteMenu->addAction(QStringLiteral("Delete Selected"));
    dropSelected->setObjectName(QStringLiteral("deleteselected"));
    connect(dropSelected, &QAction::triggered, this, [this] { MenuDeleteSelected_Click(); });
    QAction* dropAll = deleteMenu->addAction(QStringLiteral("Delete All"));
    dropAll->setObjectName(QStringLiteral("deleteall"));
    connect(dropAll, &QAction::triggered, this, [this] { MenuDeleteAll_Click(); });
    deleteButton->setMenu(deleteMenu);
    // With MenuButtonPopup, a click on the button deletes the selection and the arrow opens Delete
    // Selected / Delete All.
    if (auto* b = qobject_cast<QToolButton*>(toolBar->widgetForAction(deleteButton)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    addButton("&Exit", "exit", [this] { reject(); });
    addButton("&Refresh", "refresh", [this] { mRefresh_Click(); });
    // The Forward button is registered under the key "copy".
    addButton("&Forward", "copy", [this] { menuCopyMessage_Click(); });
    addButton("&Help", "help", [this] {
        ShowHtmlHelpBeside(*this, m_context.folders.file(m_context.edition.HelpFile),
                           QStringLiteral("messages.htm"));
    });
    return toolBar;
}

QMenuBar* MessageOverViewform::buildMenus() {
    auto* menus = new QMenuBar;
    // Registers the actions in m_menuItems by object name. The constructor, send and
    // MessageViewBox_Click look these names up with their exact case ("MenuStopPlaying" but
    // "menuPausePlaying").
    auto item = [&](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        m_menuItems.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    item(file, "menufileexit", "&Exit", [this] { reject(); });
    QMenu* play = menus->addMenu(QStringLiteral("Messages"));
    play->setObjectName(QStringLiteral("MenuPlay"));
    item(play, "menuPlayCurrent", "Play Current", [this] { menuPlayCurrent_Click(); });
    item(play, "menuPausePlaying", "Pause", [this] { send(QStringLiteral("pause")); });
    item(play, "MenuStopPlaying", "Stop", [this] {
        send(QStringLiteral("stop"));
        send(QStringLiteral("prev"));
    });
    // Stop stays disabled until send finds the media playing.
    m_menuItems.value(QStringLiteral("MenuStopPlaying"))->setEnabled(false);
    item(play, "menuCopyMessage", "&Forward", [this] { menuCopyMessage_Click(); });
    QMenu* del = play->addMenu(QStringLiteral("Delete"));
    item(del, "MenuDeleteSelected", "Delete Selected", [this] { MenuDeleteSelected_Click(); });
    item(del, "MenuDeleteAll", "Delete All", [this] { MenuDeleteAll_Click(); });
    QMenu* view = menus->addMenu(QStringLiteral("&View"));
    item(view, "mRefresh", "Refresh", [this] { mRefresh_Click(); });
    QMenu* help = menus->addMenu(QStringLiteral("&Help"));
    item(help, "cmenuHelpHelp", "Help", [this] {
        ShowHtmlHelpBeside(*this, m_context.folders.file(m_context.edition.HelpFile),
                           QStringLiteral("messages.htm"));
    });
    return menus;
}

void MessageOverViewform::setUpList() {
    m_list->setObjectName(QStringLiteral("MessageViewBox"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The column count must match kColumns, which setUpList and showRows both index from 0 to 6.
    m_list->setColumnCount(7);
    QStringList headers;
    for (const auto& [text, twips] : kColumns)
        headers << QString::fromLatin1(text);
    m_list->setHeaderLabels(headers);
    for (int c = 0; c < 7; ++c) {
        // The width is twips / 15: 2469 gives 164 pixels. Columns of width 0 (5 and 6) are hidden.
        m_list->setColumnWidth(c, kColumns[c].second / 15);
        m_list->setColumnHidden(c, kColumns[c].second == 0);
    }
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    // Sorting works on m_rows, not in the tree. The comment is saved first because showRows
    // recreates every item.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        SaveMessageComment();
        m_sort.columnClicked(column);
        m_sort.apply(m_rows);
        showRows();
    });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { MessageViewBox_Click(); });
    // Opening a row plays or shows its message, the same as Play.
    OpenRowsOf(m_list, [this](QTreeWidgetItem*) { menuPlayCurrent_Click(); });
    // showRows blocks the tree's signals, so this comment switch only fires on selection changes
    // outside a rebuild.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { commentSwitch(); });
}

QWidget* MessageOverViewform::buildCommentFrame() {
    m_comment->setObjectName(QStringLiteral("messageinfo"));
    m_comment->setToolTip(
        QStringLiteral("Here you can enter comments to go with the current selected message. These "
                       "will be saved an shown when you select this message again"));
    auto* frame = new QGroupBox(QStringLiteral("Message Comment"));
    frame->setObjectName(QStringLiteral("Frame1"));
    (new QVBoxLayout(frame))->addWidget(m_comment);
    frame->setMaximumHeight(130);
    return frame;
}

QStatusBar* MessageOverViewform::buildStatusBar() {
    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("TopBar"));
    m_timerbox->setObjectName(QStringLiteral("timerbox"));
    m_oldbox->setObjectName(QStringLiteral("oldbox"));
    m_newbox->setObjectName(QStringLiteral("newbox"));
    status->addWidget(m_timerbox);
    status->addWidget(m_oldbox);
    status->addWidget(m_newbox);
    return status;
}

void MessageOverViewform::loadSettings() {
    // The policies read here decide whether playing marks a message old and whether deletes are
    // permanent.
    m_policies = ReadMessagePolicies(m_context.voiceDb);
    m_sort = MessageListSettings::read().sort;
    // A workstation lists its mailbox's messages from the server when it is connected.
    if (!m_context.edition.isWorkstation() || connectedToServer())
        buildList();
    // showRows made the first item current with signals blocked, so the click handler is called by
    // hand to set the captions for that row's kind.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        MessageViewBox_Click();
    }
}

MessageOverViewform::~MessageOverViewform() = default;

void MessageOverViewform::send(const QString& command) {
    m_media->command(command);
    // Checked after every command, so Stop is enabled again only while a play is running.
    const bool playing = m_media->mode() == MediaControl::Mode::Playing;
    m_menuItems.value(QStringLiteral("MenuStopPlaying"))->setEnabled(playing);
}

void MessageOverViewform::setCounts(int newCount, int oldCount) {
    m_newCount = newCount;
    m_oldCount = oldCount;
    m_newbox->setText(QString::number(newCount) + QStringLiteral(" New Messages"));
    m_oldbox->setText(QString::number(oldCount) + QStringLiteral(" Old Messages"));
}

void MessageOverViewform::buildList() {
    m_comment->clear();
    // Clearing the modified flag keeps the emptied box from being saved over Currentfile's
    // comment.
    m_comment->document()->setModified(false);
    const MessageKinds kinds{m_context.edition.VoiceMessagesEnabled, m_context.edition.FaxEnabled};
    const std::optional<MessageListing> listing =
        m_context.edition.isWorkstation() ? serverMessageLog()
                                          : LoadMessages(m_context.voiceDb, m_context.folders, kinds, this);
    // A failed or refused listing gives an empty list and zero counts.
    m_rows = listing ? listing->rows : QList<MessageListRow>();
    // Each row went in at the top of the list, so ties keep the reverse scan order.
    std::reverse(m_rows.begin(), m_rows.end());
    m_sort.apply(m_rows);
    showRows();
    setCounts(listing ? listing->newCount : 0, listing ? listing->oldCount : 0);
    if (!m_rows.isEmpty()) {
        // In sorted order, the first row is the item showRows made current, so the comment box
        // matches the selection.
        Currentfile = m_rows.first().tag;
        loadmessageinfo();
    }
}

void MessageOverViewform::showRows() {
    // Signals stay blocked while the tree is cleared and refilled, so no comment switch runs
    // against a half-built list.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const MessageListRow& row : m_rows) {
        QStringList texts;
        for (int c = 0; c < 7; ++c)
            texts << row.column(c);
        auto* item = new QTreeWidgetItem(m_list, texts);
        item->setData(0, kKeyRole, row.key);
        item->setIcon(0, style()->standardIcon(row.isFax ? QStyle::SP_FileIcon : QStyle::SP_MediaVolume));
    }
    // Sorting by date shows the indicator on the Date/Time column. An order of 1 is descending;
    // any other value is ascending.
    m_list->header()->setSortIndicator(
        m_sort.column == MessageListRow::SortDate ? int(MessageListRow::DateTime) : m_sort.column,
        m_sort.order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

QTreeWidgetItem* MessageOverViewform::selectedItem() const {
    return m_list->currentItem();
}

MessageListRow* MessageOverViewform::rowOf(QTreeWidgetItem* item) {
    if (!item)
        return nullptr;
    // Linear search by key. Returns null when the item's key is no longer in m_rows.
    const QString key = item->data(0, kKeyRole).toString();
    for (MessageListRow& row : m_rows)
        if (row.key == key)
            return &row;
    return nullptr;
}

void MessageOverViewform::loadmessageinfo() {
    const MessageListRow* row = rowOf(selectedItem());
    // With no current row, the box is emptied.
    m_comment->setPlainText(row ? LoadMessageComment(row->tag) : QString());
    m_comment->document()->setModified(false);
}

// Only what the user changed is written back: the file read in already ends in CR LF, and every
// visit would add another.
void MessageOverViewform::SaveMessageComment() {
    if (m_comment->document()->isModified())
        calvora::SaveMessageComment(Currentfile, m_comment->toPlainText());
}

void MessageOverViewform::commentSwitch() {
    const MessageListRow* row = rowOf(selectedItem());
    // Nothing happens for the same message or when there is no row. Reloading would throw away
    // unsaved edits in the box.
    if (!row || row->tag == Currentfile)
        return;
    SaveMessageComment();
    Currentfile = row->tag;
    loadmessageinfo();
}

void MessageOverViewform::MessageViewBox_Click() {
    commentSwitch();
    const MessageListRow* row = rowOf(selectedItem());
    if (!row || m_context.edition.code() == 9)
        return;
    QAction* play = m_buttons.value(QStringLiteral("play"));
    // The captions follow the row's kind: a fax shows "Open", and its pause and stop controls are
    // disabled.
    play->setText(row->isFax ? QStringLiteral("Open") : QStringLiteral("&Play"));
    m_menuItems.value(QStringLiteral("menuPlayCurrent"))
        ->setText(row->isFax ? QStringLiteral("Open") : QStringLiteral("Play"));
    for (const char* key : {"pause", "stop"})
        m_buttons.value(QString::fromLatin1(key))->setEnabled(!row->isFax);
    m_menuItems.value(QStringLiteral("menuPausePlaying"))->setEnabled(!row->isFax);
    m_menuItems.value(QStringLiteral("MenuStopPlaying"))->setEnabled(!row->isFax);
}

void MessageOverViewform::adjustCounts(bool wasNew, bool wasOld) {
    // Counts never go below 0. A message reported as new is taken off the new count, never off
    // both counts.
    if (wasNew && m_newCount > 0)
        setCounts(m_newCount - 1, m_oldCount);
    else if (wasOld && m_oldCount > 0)
        setCounts(m_newCount, m_oldCount - 1);
}

void MessageOverViewform::menuPlayCurrent_Click() {
    MessageListRow* row = rowOf(selectedItem());
    if (!row)
        return;
    m_notice->clear();
    if (m_context.edition.isWorkstation()) {
        openFromServer(*row);
        return;
    }
    // Only when the policy turns played messages old and MarkPlayed succeeds. A new row then moves
    // one count from new to old, and only its New/Old cell is rewritten, without a rebuild.
    if (m_policies.playedToOld && MarkPlayed(row->tag)) {
        if (row->isNew() && m_newCount > 0)
            setCounts(m_newCount - 1, m_oldCount + 1);
        row->newOld = QStringLiteral("Old");
        selectedItem()->setText(MessageListRow::NewOld, row->newOld);
    }
    if (row->isFax) {
        showFax(row->tag);
        return;
    }
    // Another user may have removed the file since the list was loaded. The list is left as it is
    // until Refresh.
    if (!QFileInfo::exists(row->tag)) {
        Prompts().message(
            QStringLiteral("File does not exist\r\nDeleted by another user, press refresh to update changes"),
            Buttons::Ok, Icon::None, QStringLiteral("Calvora"), Answer::Ok);
        return;
    }
    play(row->tag);
}

void MessageOverViewform::play(const QString& file) {
    // The previous file is stopped and closed before the new one opens, so its devices are
    // released. A failed play shows its error in the notice.
    send(QStringLiteral("stop"));
    send(QStringLiteral("close"));
    m_media->setFileName(file);
    send(QStringLiteral("open"));
    if (!m_media->command(QStringLiteral("play")))
        m_notice->setText(m_media->error());
    m_timerbox->setText(QStringLiteral("0"));
}

void MessageOverViewform::selectIndex(int index) {
    m_list->setCurrentItem(m_list->topLevelItem(index));
}

void MessageOverViewform::MenuPlayNext_Click() {
    const int index = m_list->indexOfTopLevelItem(selectedItem());
    // At the last item or with no current item, nothing happens; there is no wrap-around.
    if (index < 0 || index + 1 >= m_list->topLevelItemCount())
        return;
    selectIndex(index + 1);
    menuPlayCurrent_Click();
}

void MessageOverViewform::MenuPlayPrevious_Click() {
    const int index = m_list->indexOfTopLevelItem(selectedItem());
    // index < 1 covers both no current item (-1) and the first row.
    if (index < 1)
        return;
    selectIndex(index - 1);
    menuPlayCurrent_Click();
}

void MessageOverViewform::mRefresh_Click() {
    SaveMessageComment();
    send(QStringLiteral("stop"));
    send(QStringLiteral("close"));
    // The messages selected before stay selected where they are still listed.
    QStringList selected;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        if (const MessageListRow* row = rowOf(item))
            selected << row->tag;
    // The current message is remembered by tag because buildList replaces every item.
    const MessageListRow* current = rowOf(selectedItem());
    const QString currentTag = current ? current->tag : QString();
    buildList();
    QTreeWidgetItem* again = nullptr;
    QList<QTreeWidgetItem*> reselected;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_list->topLevelItem(i);
        const QString tag = rowOf(item)->tag;
        if (tag == currentTag)
            again = item;
        if (selected.contains(tag))
            reselected << item;
    }
    // If the current message is gone, buildList's first-row selection stays and the old selection
    // is not restored.
    if (!again)
        return;
    m_list->setCurrentItem(again);
    // The selection is cleared after setCurrentItem and then rebuilt from the remembered tags.
    m_list->clearSelection();
    for (QTreeWidgetItem* item : std::as_const(reselected))
        item->setSelected(true);
    MessageViewBox_Click();
}

void MessageOverViewform::MenuDeleteSelected_Click() {
    if (m_rows.isEmpty())
        return;
    // Playback is stopped and closed before the confirmation, so the open file is released before
    // any delete.
    send(QStringLiteral("stop"));
    send(QStringLiteral("close"));
    if (!MsgBoxConfirmLoss(QStringLiteral("Are you sure that you want to delete the selected messages?"),
                           Icon::Critical))
        return;
    MessageRemover remover(m_context.voiceDb, m_context.folders, m_policies.deletePermanently);
    QStringList removed;
    bool failed = false;
    // Each selected row is removed on its own, and a failure does not stop the loop. Afterwards
    // only the keys actually removed are filtered out of m_rows.
    for (QTreeWidgetItem* item : m_list->selectedItems()) {
        const MessageListRow* row = rowOf(item);
        if (removeMessage(*row, remover))
            removed << row->key;
        else
            failed = true;
    }
    m_rows.removeIf([&](const MessageListRow& row) { return removed.contains(row.key); });
    showRows();
    // The comment box now follows the row that is selected after the delete.
    Currentfile = m_rows.isEmpty() ? QString() : m_rows.first().tag;
    loadmessageinfo();
    if (failed)
        Prompts().message(QStringLiteral("1 or more file could not be deleted because they are currently in "
                                         "use by another user/process"),
                          Buttons::Ok, Icon::None, QStringLiteral("Calvora"), Answer::Ok);
}

void MessageOverViewform::MenuDeleteAll_Click() {
    if (m_rows.isEmpty())
        return;
    send(QStringLiteral("stop"));
    send(QStringLiteral("close"));
    if (!MsgBoxConfirmLoss(QStringLiteral("Are you sure that you want to delete all the messages?"),
                           Icon::Critical))
        return;
    MessageRemover remover(m_context.voiceDb, m_context.folders, m_policies.deletePermanently);
    // The results are not checked here. The list is rebuilt from its source, and any row still
    // listed means some message could not be removed.
    for (const MessageListRow& row : std::as_const(m_rows))
        removeMessage(row, remover);
    // Cleared so that no later comment save targets a deleted message.
    Currentfile.clear();
    buildList();
    if (!m_rows.isEmpty())
        Prompts().message(QStringLiteral("1 or more messages could not be removed at this time because they "
                                         "are in use by other users"),
                          Buttons::Ok, Icon::None, QStringLiteral("Calvora"), Answer::Ok);
}

void MessageOverViewform::menuCopyMessage_Click() {
    const MessageListRow* row = rowOf(selectedItem());
    if (!row)
        return;
    const bool workstation = m_context.edition.isWorkstation();
    const QList<MailboxListEntry> others =
        workstation ? serverMailboxes()
                    : MailboxEntries(m_context.voiceDb, MailboxOrder::ByNumber, row->mailboxnr);
    if (others.isEmpty()) {
        MsgBox(QStringLiteral("There is no other mailbox to forward this message to."));
        return;
    }
    MultiSelectForm dialog(this);
    for (const MailboxListEntry& entry : others)
        dialog.addMailbox(entry);
    Prompts().exec(dialog);
    // Cancel is set when the dialog was dismissed, and then nothing is forwarded.
    if (dialog.Cancel)
        return;
    if (workstation) {
        // The server queues the copies; its answer is not awaited.
        if (!dialog.tickedMailboxes().isEmpty())
            m_context.station->Forward(row->tag, dialog.tickedMailboxes());
        return;
    }
    // On failure, the database's last error is shown.
    if (!ForwardMessage(m_context.voiceDb, m_context.folders, row->tag, dialog.tickedMailboxes()))
        MsgBox(QStringLiteral("The message could not be queued for forwarding: %1")
                   .arg(m_context.voiceDb.lastError()),
               Buttons::Ok, Icon::Exclamation);
}

// True when the message left the mailbox; the panels follow a local delete.
bool MessageOverViewform::removeMessage(const MessageListRow& row, MessageRemover& remover) {
    // On a workstation, a delete counts only if the request went through and the server answered
    // exactly "OK". The new/old counts are not adjusted there.
    if (m_context.edition.isWorkstation())
        return askServer(QStringLiteral("Deleting File"),
                         [&] { m_context.station->DeleteMessage(row.tag); }) &&
               m_context.station->LastAnswer == "OK";
    // A local removal adjusts the new/old counts by what the remover reports about the message.
    const MessageRemover::Result r = remover.RemoveMessage(row.tag);
    if (r.removed)
        adjustCounts(r.wasNew, r.wasOld);
    return r.removed;
}

bool MessageOverViewform::connectedToServer() const {
    // station is null outside a workstation. Only the state "authorized" counts as connected.
    return m_context.station && m_context.station->NetworkState == QLatin1String("authorized");
}

bool MessageOverViewform::askServer(const QString& label, const std::function<void()>& request) {
    if (!connectedToServer()) {
        MsgBox(QStringLiteral("There is no connection to the server"), Buttons::Ok, Icon::Exclamation);
        return false;
    }
    // LastAnswer is cleared before each request, so an earlier answer is not read as this one's.
    m_context.station->LastAnswer.clear();
    return AskFaxServer(*m_context.station, label, request, this);
}

std::optional<MessageListing> MessageOverViewform::serverMessageLog() {
    if (!askServer(QStringLiteral("Retrieving Messages"), [this] { m_context.station->MessageLog(); }))
        return std::nullopt;
    return MessageLogRows(m_context.station->LastAnswer);
}

// The server's copy of the message is fetched into the program's temporary folder: a fax is shown
// as any fax is, a voice message is played.
void MessageOverViewform::openFromServer(const MessageListRow& row) {
    const QString local =
        m_context.folders.temp(QStringLiteral("tempshow.") + MessageStore::ContentExtension(row.isFax));
    // The old copy is removed first, so the existence check below passes only when this fetch
    // wrote the file. The result of askServer is not needed for that reason.
    QFile::remove(local);
    askServer(QStringLiteral("Retrieving file"), [&] { m_context.station->ReadFile(row.tag, local); });
    if (!QFileInfo::exists(local)) {
        Prompts().message(QStringLiteral("File does not exist."), Buttons::Ok, Icon::None,
                          QStringLiteral("Calvora"), Answer::Ok);
        return;
    }
    if (row.isFax)
        showFax(local);
    else
        play(local);
}

// The desktop's viewer where it has one for faxes, else the program's own page viewer.
void MessageOverViewform::showFax(const QString& file) {
    // The lambda is the fallback that opens the program's own page viewer.
    OpenWithDesktop(file, QStringLiteral("image/tiff"), this, [this, file] {
        FaxPageViewer viewer(file, this);
        Prompts().exec(viewer);
    });
}

QList<MailboxListEntry> MessageOverViewform::serverMailboxes() {
    if (!askServer(QStringLiteral("Retrieving List"), [this] { m_context.station->MailboxList(); }))
        return {};
    return MailboxListAnswer(m_context.station->LastAnswer);
}

void MessageOverViewform::done(int result) {
    // Every way of closing (Exit, the menu, reject) ends here: the comment is saved, the sort
    // order stored and the media closed before the dialog goes.
    SaveMessageComment();
    MessageListSettings list = MessageListSettings::read();
    list.sort = m_sort;
    list.saveAll(Refused::Dropped);
    m_media->command(QStringLiteral("close"));
    QDialog::done(result);
}

} // namespace calvora
