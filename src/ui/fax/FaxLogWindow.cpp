/*
 * Lists the jobs of the job table in a sortable, multi-select tree and acts on them from the Fax
 * menu, the toolbar, a context menu or by opening a row. FillList rebuilds the rows from FaxLog
 * and tags each with its fax id and state; view, resubmit and delete read the id back from the
 * row. Sort column, order and column widths are restored from FaxSendLogSettings when the window
 * opens and written back when it is destroyed. Viewing shows the cover page or opens an attachment
 * in FaxPageViewer, offering a choice when there are several parts.
 */
#include "ui/fax/FaxLogWindow.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "fax/FaxJobs.h"
#include "fax/FaxSendLogSettings.h"
#include "network/WorkstationClient.h"
#include "platform/db/Database.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/fax/CoverPageWindow.h"
#include "ui/fax/FaxPageViewer.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Converts stored twips to pixels at 96 per inch, truncating: 1440 twips give 96 px and 2000 give
// 133. The destructor converts back, so 133 px are saved as 1995.
int Px(double twips) {
    return int(twips * 96 / 1440);
}

// Waiting, and any value not named in the switch, map to "fax".
QString StateKey(FaxLogState state) {
    switch (state) {
    case FaxLogState::Done:
        return QStringLiteral("done");
    case FaxLogState::NotDone:
        return QStringLiteral("not done");
    case FaxLogState::Waiting:
        break;
    }
    return QStringLiteral("fax");
}

} // namespace

FaxLogWindow::FaxLogWindow(SendFaxContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_log(m_context.faxDb, m_context.jobTable()),
      m_list(new QTreeWidget) {
    setObjectName(QStringLiteral("FaxSendLog"));
    setWindowTitle(QStringLiteral("Send Log"));
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar;
    layout->setMenuBar(menus);
    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("Toolbar1"));
    layout->addWidget(toolBar);
    m_list->setObjectName(QStringLiteral("FaxList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Columns 4 and 5 are unlabelled and hidden below; 4 stays empty and 5 holds each row's
    // sortable time.
    m_list->setHeaderLabels({QStringLiteral("Status"), QStringLiteral("Name"), QStringLiteral("Number"),
                             QStringLiteral("Date/Time"), QString(), QString()});
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(true);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { sortBy(column); });
    layout->addWidget(m_list);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Opening a row views the current item, just as the View command does.
    OpenRowsOfList(this, m_list, cancel, [this](QTreeWidgetItem*) { mFaxView_Click(); });

    QMenu* file = menus->addMenu(QStringLiteral("File"));
    QMenu* fax = menus->addMenu(QStringLiteral("&Fax"));
    fax->setObjectName(QStringLiteral("mFax"));
    // Each command becomes both a menu item and a toolbar button calling the same handler; `name`
    // names the item and `key` names the button. The lambda captures by reference and is used only
    // while the constructor runs.
    const auto command = [&](QMenu* menu, const char* name, const char* caption, const char* key,
                             const char* tool, auto handler) {
        QAction* item = menu->addAction(QString::fromLatin1(caption));
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        QAction* button = toolBar->addAction(QString::fromLatin1(tool));
        button->setObjectName(QString::fromLatin1(key));
        connect(button, &QAction::triggered, this, handler);
    };
    command(fax, "mFaxView", "&View", "view", "View", [this] { mFaxView_Click(); });
    command(fax, "mFaxResubmit", "&Resubmit", "resubmit", "Resubmit", [this] { mFaxResubmit_Click(); });
    command(fax, "mFaxDelete", "&Delete", "delete", "Delete", [this] { mFaxDelete_Click(); });
    command(file, "mFileExit", "&Exit", "exit", "Exit", [this] { hide(); });
    QMenu* help = menus->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mHelp"));
    command(help, "mHelpHelp", "&Help", "help", "Help",
            [this] { ShowHtmlHelpBeside(*this, m_context.helpFile()); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The Fax menu doubles as the context menu and is offered only when the list has rows.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, fax](const QPoint& at) {
        if (m_list->topLevelItemCount() > 0)
            fax->popup(m_list->viewport()->mapToGlobal(at));
    });

    // The workstation's copy of its jobs is brought up to date first; without an answer it lists
    // what the last one brought.
    if (m_context.atWorkstation())
        AskServer(
            m_context, QStringLiteral("Loading Log"),
            [](WorkstationClient& client) { client.RequestFaxLog(); }, this);
    // The rows are filled before the stored sort is read, so they are sorted once by column 0 and
    // then again by the stored column.
    FillList();
    const FaxSendLogSettings stored = FaxSendLogSettings::read();
    m_sortColumn = stored.sortColumn;
    m_sortOrder = stored.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_list->sortItems(m_sortColumn, m_sortOrder);
    // Widths are applied to as many columns as the settings hold, and the two extra columns are
    // hidden afterwards whatever width they got.
    for (int i = 0; i < int(stored.columnWidths.size()); ++i)
        m_list->setColumnWidth(i, Px(stored.columnWidths[size_t(i)]));
    m_list->setColumnHidden(4, true);
    m_list->setColumnHidden(5, true);
    resize(720, 420);
}

FaxLogWindow::~FaxLogWindow() {
    // The settings are read again so that fields this window does not own keep their stored
    // values. A date sort is saved as column 5, the hidden one, and is restored that way.
    FaxSendLogSettings stored = FaxSendLogSettings::read();
    stored.sortColumn = m_sortColumn;
    stored.descending = m_sortOrder == Qt::DescendingOrder;
    for (int i = 0; i < int(stored.columnWidths.size()); ++i)
        stored.columnWidths[size_t(i)] = m_list->columnWidth(i) * 1440 / 96;
    stored.saveAll(Refused::Dropped);
}

void FaxLogWindow::FillList() {
    m_list->clear();
    for (const FaxLogRow& row : m_log.FillList()) {
        auto* item = new QTreeWidgetItem(
            m_list, {row.status, row.name, row.number, row.shown, QString(), row.sortTime});
        // The id is stored with a one-letter prefix, which currentFaxId and mFaxDelete_Click strip
        // with mid(1): "p42" gives 42.
        item->setData(0, Qt::UserRole, QStringLiteral("p") + QString::number(row.faxid));
        item->setData(1, Qt::UserRole, StateKey(row.state));
        item->setIcon(0, style()->standardIcon(row.state == FaxLogState::Done ? QStyle::SP_DialogApplyButton
                                               : row.state == FaxLogState::NotDone
                                                   ? QStyle::SP_DialogCancelButton
                                                   : QStyle::SP_FileIcon));
    }
    // Rebuilt rows keep the current sort.
    m_list->sortItems(m_sortColumn, m_sortOrder);
}

void FaxLogWindow::sortBy(int column) {
    // The shown date sorts by its hidden sortable form.
    if (column == 3)
        column = 5;
    // A second click on the same column reverses the order, while a new column starts ascending.
    // Clicking column 3 twice therefore toggles column 5.
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortColumn = column, m_sortOrder = Qt::AscendingOrder;
    m_list->sortItems(m_sortColumn, m_sortOrder);
}

int FaxLogWindow::CountSelected() const {
    return int(m_list->selectedItems().size());
}

qint64 FaxLogWindow::currentFaxId() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    // Returns 0 when no row is current.
    return item ? item->data(0, Qt::UserRole).toString().mid(1).toLongLong() : 0;
}

void FaxLogWindow::mFaxDelete_Click() {
    if (m_list->topLevelItemCount() == 0)
        return;
    // Nothing a workstation could ask of the server deletes a job there.
    if (m_context.atWorkstation()) {
        MsgBox(QStringLiteral("Faxes sent through the Fax Server can only be deleted at the Fax Server"));
        return;
    }
    // When there are rows but none is selected, the question is still asked and nothing is
    // deleted.
    if (!MsgBoxConfirmLoss(QStringLiteral("Are You Sure?")))
        return;
    bool allDeleted = true;
    for (const QTreeWidgetItem* item : m_list->selectedItems()) {
        const qint64 faxid = item->data(0, Qt::UserRole).toString().mid(1).toLongLong();
        // jobDeleted hears only of jobs FaxLog reports as deleted. A refusal is remembered and
        // reported once, after the list is refilled.
        if (!m_log.deleteJob(faxid))
            allDeleted = false;
        else if (m_context.jobDeleted)
            m_context.jobDeleted(faxid);
    }
    FillList();
    if (!allDeleted)
        MsgBox(
            QStringLiteral("Not every selected fax could be deleted: the fax database refused the change."),
            Buttons::Ok, Icon::Exclamation);
}

void FaxLogWindow::mFaxResubmit_Click() {
    if (m_list->topLevelItemCount() == 0 || !m_list->currentItem())
        return;
    if (CountSelected() >= 2) {
        MsgBox(QStringLiteral("You can only select 1 fax to resubmit at a time."));
        return;
    }
    const qint64 faxid = currentFaxId();
    // The window hides before the signal, so whatever receives the id opens over a log that is
    // already out of the way.
    hide();
    emit resubmit(faxid);
}

void FaxLogWindow::openPart(const QString& stored) {
    // On a workstation the stored path names a file on the server, so the fetched local copy is
    // checked and viewed instead.
    const QString part = m_context.atWorkstation() ? FetchFromFaxServer(m_context, stored, this) : stored;
    if (!FileExistsB(part)) {
        MsgBox(NoFileText(part, QStringLiteral("File does not exist.")));
        return;
    }
    FaxPageViewer viewer(ToFsPath(part), this);
    Prompts().exec(viewer);
}

void FaxLogWindow::mFaxView_Click() {
    if (m_list->topLevelItemCount() == 0 || !m_list->currentItem())
        return;
    if (CountSelected() >= 2) {
        MsgBox(QStringLiteral("You can only select 1 fax to view at a time."));
        return;
    }
    const Recordset r = m_context.faxDb.query(QStringLiteral("SELECT * FROM ") + m_context.jobTable() +
                                                  QStringLiteral(" WHERE faxid=?"),
                                              {currentFaxId()});
    // When there is no row for the id, such as a job gone since the list was filled, nothing
    // opens.
    if (r.count() == 0)
        return;
    const auto text = [&](const char* column) { return r.text(0, QLatin1String(column)); };
    CoverPageData data;
    data.FromCompany = text("fromcompany");
    data.FromName = text("fromname");
    data.FromFax = text("fromfax");
    data.FromPhone = text("fromphone");
    data.ToName = text("toname");
    data.ToCompany = text("tocompany");
    data.ToFax = text("tofax");
    // Built as day/month/year hour:minutes, with each part trimmed but not padded.
    data.DateTime = text("send_day").trimmed() + u'/' + text("send_month").trimmed() + u'/' +
                    text("send_year").trimmed() + u' ' + text("send_hour").trimmed() + u':' +
                    text("send_minutes").trimmed();
    data.Pages = text("pages");
    data.Subject = text("subject");
    data.CoverPageName = text("coverpage");
    data.Comments = text("comments");
    QStringList parts;
    // A blank cover page name leaves the cover page out; otherwise its entry is placed before the
    // attachments.
    if (!data.CoverPageName.trimmed().isEmpty())
        parts << QStringLiteral("Cover Page");
    parts << AttachmentPaths(text("attachments"));
    const auto open = [&](const QString& part) {
        if (part == QLatin1String("Cover Page"))
            ShowCoverPageByName(data, this);
        else
            openPart(part);
    };
    // A single part opens directly and no parts open nothing; only two or more bring up the
    // chooser.
    if (parts.size() == 1) {
        open(parts.first());
        return;
    }
    if (parts.isEmpty())
        return;
    QDialog select(this);
    select.setObjectName(QStringLiteral("FaxSelect"));
    select.setWindowTitle(QStringLiteral("Select A File"));
    auto* layout = new QVBoxLayout(&select);
    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("FaxList"));
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    // The user reads each path as the system writes it.
    for (const QString& part : std::as_const(parts))
        new QTreeWidgetItem(list, {ToFsPath(part)});
    layout->addWidget(list);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(cancel, &QPushButton::clicked, &select, &QDialog::reject);
    layout->addWidget(cancel);
    // The chosen row is converted back to its stored form before opening, because openPart takes
    // stored paths.
    OpenRowsOfList(&select, list, cancel, [&](QTreeWidgetItem* item) { open(ToStoredPath(item->text(0))); });
    Prompts().exec(select);
}

} // namespace calvora
