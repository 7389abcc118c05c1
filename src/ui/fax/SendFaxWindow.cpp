/*
 * Lets the user compose and submit a fax: the recipient, the sender, a cover page, the send time,
 * the resolution, a calling-card flag and up to ten attachment rows. form() gathers the widgets
 * into a FaxForm, and the send, e-mail and cover-data save commands all read it. A sent fax goes
 * through FaxSubmission, either into the local job table or, on a workstation, as statements and
 * files to the fax server. A caller sets FaxType, FaxID and FaxFile before LoadFax, which fills
 * the window as a new fax or from a stored job. A chosen cover page shows as a text row at the top
 * of the attachment list, kept in step with the cover page box. Open child dialogs are recorded so
 * closeModalChildren can hide them.
 */
#include "ui/fax/SendFaxWindow.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Timer.h"
#include "core/MessageBox.h"
#include "fax/CoverDataFile.h"
#include "fax/FaxEmail.h"
#include "fax/FaxJobs.h"
#include "fax/FaxSendSetup.h"
#include "network/WorkstationClient.h"
#include "phonebook/PhoneBookTable.h"
#include "platform/db/Database.h"
#include "platform/faxprinter/FaxDocument.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/fax/CoverPageWindow.h"
#include "ui/fax/FaxBroadcastWindow.h"
#include "ui/fax/FaxLogWindow.h"
#include "ui/fax/FaxPageViewer.h"
#include "ui/phonebook/PhonebookForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace calvora {

namespace {

// The attachment list shows this text as a pseudo row for the cover page. Every handler compares
// rows against it to tell that row from a file.
const QString kCoverPageEntryText = QString::fromLatin1(kCoverPageEntry);

// A maxLength of 0 means the length is not capped.
QLineEdit* Edit(const char* name, int maxLength = 0) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        HoldAtMost(edit, maxLength);
    return edit;
}

} // namespace

// build runs first because the workstation step looks up the two phone book buttons by the object
// names buildRecipient gave them.
SendFaxWindow::SendFaxWindow(SendFaxContext context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("Sendfax_1"));
    setWindowTitle(QStringLiteral("Send a Fax"));
    build();
    if (m_context.edition.isWorkstation()) {
        findChild<QWidget*>(QStringLiteral("AddThoPhoneBookButton"))->hide();
        findChild<QWidget*>(QStringLiteral("Phonebookbutton"))->hide();
    }
    loadSettings();
}

void SendFaxWindow::loadSettings() {
    // Each remembered number becomes a list item. Clearing the index and text afterwards opens the
    // box empty instead of on the first remembered number.
    m_history.LoadNumberHistory();
    for (const FaxHistoryEntry& entry : m_history.entries())
        m_faxNumber->addItem(entry.number);
    m_faxNumber->setCurrentIndex(-1);
    m_faxNumber->setEditText(QString());
    // Fine resolution is checked when the window is built, and standard is checked only when it
    // was stored.
    if (FaxSendSetup::read().standardResolution)
        m_resolutionStandard->setChecked(true);
}

// Reads the stored setup first so that only the resolution choice changes when it is saved back.
SendFaxWindow::~SendFaxWindow() {
    FaxSendSetup setup = FaxSendSetup::read();
    setup.standardResolution = m_resolutionStandard->isChecked();
    setup.saveAll(Refused::Dropped);
}

void SendFaxWindow::build() {
    auto* root = new QVBoxLayout(this);
    buildCommands(root);
    auto* columns = new QHBoxLayout;
    root->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // The left column gets three parts of the width and the right column two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    left->addWidget(buildRecipient());
    left->addWidget(buildSender());
    left->addLayout(buildBody());
    right->addWidget(buildSendTime());
    right->addWidget(buildResolution());
    m_useCallingCard = new QCheckBox(QStringLiteral("Use Calling Card"));
    m_useCallingCard->setObjectName(QStringLiteral("UseCallingCard"));
    right->addWidget(m_useCallingCard);
    buildAttachments(right);
    resize(820, 560);
}

// Menu items and toolbar buttons share their commands; each is found by its object name.
void SendFaxWindow::buildCommands(QVBoxLayout* root) {
    auto* menus = new QMenuBar;
    root->setMenuBar(menus);
    m_toolBar = new QToolBar;
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(m_toolBar);
    const auto command = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
    };
    const auto tool = [this](const char* key, const char* caption, const char* tip, auto handler) {
        QAction* a = m_toolBar->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(key));
        if (tip)
            a->setToolTip(QString::fromLatin1(tip));
        connect(a, &QAction::triggered, this, handler);
    };
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mFile"));
    command(file, "mLoadCoverSheet", "Load Coversheet Data", [this] { mLoadCoverSheet_Click(); });
    command(file, "mSaveCoversheet", "Save Coversheet Data", [this] { mSaveCoversheet_Click(); });
    file->addSeparator();
    // Exit only hides the window and leaves Cancel as it was. A stored send clears Cancel before
    // hiding.
    command(file, "mExit", "E&xit", [this] { hide(); });
    QMenu* fax = menus->addMenu(QStringLiteral("F&ax"));
    fax->setObjectName(QStringLiteral("mFax"));
    command(fax, "mSendFax", "&Send Fax", [this] { mSendFax_Click(); });
    command(fax, "mBroadcast", "Broadcast Fax", [this] { mBroadcast_Click(); });
    command(fax, "mEmail", "&Email Fax", [this] { mEmail_Click(); });
    command(fax, "FaxLog", "Log", [this] { FaxLog_Click(); });
    tool("mloadcoversheet", "Load Cover", "This loads coversheet data from a previous saved  coversheet",
         [this] { mLoadCoverSheet_Click(); });
    tool("msavecoversheet", "Save Cover", "This saves the coversheet data to disk",
         [this] { mSaveCoversheet_Click(); });
    tool("msendfax", "Send Fax", "This sends the fax", [this] { mSendFax_Click(); });
    tool("mbroadcastfax", "Broadcast", nullptr, [this] { mBroadcast_Click(); });
    tool("email", "Email", "Send attachments by email", [this] { mEmail_Click(); });
    tool("sendlog", "Log", "Sent Fax Log", [this] { FaxLog_Click(); });
    tool("mexit", "Exit", "Closes this window", [this] { hide(); });
    // The same help handler serves the menu item and the toolbar button.
    const auto help = [this] {
        ShowHtmlHelpBeside(*this, m_context.helpFile(), QStringLiteral("send_fax.htm"));
    };
    QMenu* helpMenu = menus->addMenu(QStringLiteral("Help"));
    helpMenu->setObjectName(QStringLiteral("mHelp"));
    command(helpMenu, "mHelpHelp", "Help", help);
    tool("mhelphelp", "Help", "Shows the Help", help);
}

QWidget* SendFaxWindow::buildRecipient() {
    auto* to = new QGroupBox(QStringLiteral("To :"));
    auto* toForm = new QGridLayout(to);
    m_faxNumber = new QComboBox;
    m_faxNumber->setObjectName(QStringLiteral("FaxNumber"));
    m_faxNumber->setEditable(true);
    // Typed numbers are not added to the list, which holds only the remembered history.
    m_faxNumber->setInsertPolicy(QComboBox::NoInsert);
    // Typed keys only; a number from the history, the phone book or a job keeps its blanks.
    AcceptDialKeys(m_faxNumber);
    // Picking a remembered number fills the name and company from the history.
    connect(m_faxNumber, &QComboBox::activated, this, [this] { FaxNumber_Click(); });
    // Name and company are capped at 40 characters, the same length the phone book pick cuts to.
    m_faxName = Edit("FaxName", 40);
    m_faxCompany = Edit("FaxCompany", 40);
    auto* pick = new QToolButton;
    pick->setObjectName(QStringLiteral("Phonebookbutton"));
    pick->setText(QStringLiteral("..."));
    pick->setToolTip(QStringLiteral("Choose the recipient from the phone book"));
    connect(pick, &QToolButton::clicked, this, [this] { Phonebookbutton_Click(); });
    auto* addToBook = new QToolButton;
    addToBook->setObjectName(QStringLiteral("AddThoPhoneBookButton"));
    addToBook->setText(QStringLiteral("+"));
    addToBook->setToolTip(QStringLiteral("Add current fax number to phonebook"));
    connect(addToBook, &QToolButton::clicked, this, &SendFaxWindow::AddThoPhoneBookButton_Click);
    auto* label1 = new QLabel(QStringLiteral("Fax Number : "));
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Name : "));
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("Company Name : "));
    label3->setObjectName(QStringLiteral("Label3"));
    // The phone book buttons share the number's cell, so that where they are hidden the number
    // takes their room and is as wide as the name and the company.
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_faxNumber, 1);
    numberRow->addWidget(pick);
    numberRow->addWidget(addToBook);
    toForm->addWidget(label1, 0, 0);
    toForm->addLayout(numberRow, 0, 1);
    toForm->addWidget(label2, 1, 0);
    toForm->addWidget(m_faxName, 1, 1);
    toForm->addWidget(label3, 2, 0);
    toForm->addWidget(m_faxCompany, 2, 1);
    // The recipient is typed box after box; the phone book buttons come after the company.
    setTabOrder(m_faxNumber, m_faxName);
    setTabOrder(m_faxName, m_faxCompany);
    setTabOrder(m_faxCompany, pick);
    setTabOrder(pick, addToBook);
    // label1 must stay first, because broadcastMode reads the enabled state of the first control.
    m_recipientControls = {label1, m_faxNumber, pick, label2, m_faxName, label3, m_faxCompany, addToBook};
    return to;
}

QWidget* SendFaxWindow::buildSender() {
    auto* from = new QGroupBox(QStringLiteral("From :"));
    auto* fromForm = new QFormLayout(from);
    m_fromName = Edit("FromName");
    m_fromPhone = Edit("FromPhone");
    m_fromFax = Edit("FromFax");
    m_fromCompany = Edit("FromCompany");
    fromForm->addRow(QStringLiteral("Name : "), m_fromName);
    fromForm->addRow(QStringLiteral("Phone Number : "), m_fromPhone);
    fromForm->addRow(QStringLiteral("Fax Number : "), m_fromFax);
    fromForm->addRow(QStringLiteral("Company Name : "), m_fromCompany);
    return from;
}

QLayout* SendFaxWindow::buildBody() {
    auto* body = new QFormLayout;
    m_faxSubject = Edit("FaxSubject");
    m_coverPage = new QComboBox;
    m_coverPage->setObjectName(QStringLiteral("CoverPage"));
    connect(m_coverPage, &QComboBox::currentIndexChanged, this, [this] { CoverPage_Click(); });
    m_faxComments = new QPlainTextEdit;
    m_faxComments->setObjectName(QStringLiteral("FaxComments"));
    // Tab goes on to the next field: a tab character would print on the cover page as a blank.
    m_faxComments->setTabChangesFocus(true);
    body->addRow(QStringLiteral("Subject :"), m_faxSubject);
    body->addRow(QStringLiteral("Cover Page:"), m_coverPage);
    body->addRow(QStringLiteral("Comments :"), m_faxComments);
    return body;
}

QWidget* SendFaxWindow::buildSendTime() {
    auto* when = new QGroupBox(QStringLiteral("Send Time :"));
    auto* whenRow = new QHBoxLayout(when);
    m_sendAsap = new QRadioButton(QStringLiteral("A.S.A.P."));
    m_sendAsap->setObjectName(QStringLiteral("Sendasap"));
    m_sendAsap->setChecked(true);
    m_sendTimed = new QRadioButton(QStringLiteral("At"));
    m_sendTimed->setObjectName(QStringLiteral("SendTimed"));
    // Hour, minute, day and month take two characters, and the year takes four.
    m_sendTH = Edit("SendTH", 2);
    m_sendTM = Edit("SendTM", 2);
    m_sendDD = Edit("SendDD", 2);
    m_sendDM = Edit("SendDM", 2);
    m_sendDY = Edit("SendDY", 4);
    whenRow->addWidget(m_sendAsap);
    whenRow->addWidget(m_sendTimed);
    // A separator label follows every field except the year, the only one with an empty separator,
    // and the year field is wider.
    for (auto [edit, sep] :
         {std::pair{m_sendTH, ":"}, {m_sendTM, " "}, {m_sendDD, "/"}, {m_sendDM, "/"}, {m_sendDY, ""}}) {
        edit->setMaximumWidth(edit == m_sendDY ? 48 : 28);
        whenRow->addWidget(edit);
        if (*sep)
            whenRow->addWidget(new QLabel(QString::fromLatin1(sep)));
    }
    return when;
}

QWidget* SendFaxWindow::buildResolution() {
    auto* resolution = new QGroupBox(QStringLiteral("Transmit Resolution :"));
    auto* resolutionRows = new QVBoxLayout(resolution);
    m_resolutionStandard = new QRadioButton(QStringLiteral("Standard Resolution"));
    m_resolutionStandard->setObjectName(QStringLiteral("Resolutionstandard"));
    m_resolutionFine = new QRadioButton(QStringLiteral("Fine Resolution"));
    m_resolutionFine->setObjectName(QStringLiteral("ResolutionFine"));
    m_resolutionFine->setChecked(true);
    resolutionRows->addWidget(m_resolutionStandard);
    resolutionRows->addWidget(m_resolutionFine);
    return resolution;
}

void SendFaxWindow::buildAttachments(QVBoxLayout* right) {
    auto* attachments = new QGroupBox(QStringLiteral("Attachments"));
    auto* attachmentRows = new QVBoxLayout(attachments);
    m_attachmentList = new QListWidget;
    m_attachmentList->setObjectName(QStringLiteral("AttachmentList"));
    connect(m_attachmentList, &QListWidget::itemDoubleClicked, this, [this] { ViewButton_Click(); });
    attachmentRows->addWidget(m_attachmentList);
    auto* attachmentButtons = new QHBoxLayout;
    attachmentRows->addLayout(attachmentButtons);
    const auto button = [&](QBoxLayout* into, const char* name, const char* caption, auto handler) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        into->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
    };
    button(attachmentButtons, "AddAttachmentbutton", "&Add", [this] { AddAttachmentbutton_Click(); });
    button(attachmentButtons, "DeleteAttachmentbutton", "&Delete",
           [this] { DeleteAttachmentbutton_Click(); });
    button(attachmentButtons, "ViewButton", "&View", [this] { ViewButton_Click(); });
    button(attachmentButtons, "SaveAttachmentButton", "&Save", [this] { SaveAttachmentButton_Click(); });
    right->addWidget(attachments);
    button(right, "SendFaxButton", "Send Fax", [this] { mSendFax_Click(); });
}

// Needs FaxFile, FaxType and FaxID set beforehand. It empties the attachment list, so it can
// reload the same window for a resubmitted job.
void SendFaxWindow::LoadFax() {
    m_attachmentList->clear();
    if (!FaxFile.trimmed().isEmpty())
        addAttachment(FaxFile);
    // The cover page box is refilled with signals blocked, so CoverPage_Click does not run for
    // each item while the list is rebuilt.
    m_coverPage->blockSignals(true);
    m_coverPage->clear();
    m_coverPage->addItems({QString::fromLatin1(kNoCoverpage), QStringLiteral("Confidential!"),
                           QStringLiteral("For Your Information"), QStringLiteral("Urgent!")});
    m_coverPage->blockSignals(false);
    m_coverPage->setCurrentIndex(0);
    // Called directly, because setting index 0 when it already is 0 sends no signal.
    CoverPage_Click();
    if (FaxType == QLatin1String("new")) {
        m_fromName->setText(m_context.senderName);
        m_fromCompany->setText(m_context.senderCompany);
        m_fromFax->setText(m_context.senderFax);
        m_fromPhone->setText(m_context.senderPhone);
        const QDateTime now = Clock::now();
        // The time and date are zero-padded, for example 9:05 on 3 July gives "09", "05", "03" and
        // "07".
        m_sendTH->setText(ZeroPad(QString::number(now.time().hour()), 2));
        m_sendTM->setText(ZeroPad(QString::number(now.time().minute()), 2));
        m_sendDD->setText(ZeroPad(QString::number(now.date().day()), 2));
        m_sendDM->setText(ZeroPad(QString::number(now.date().month()), 2));
        m_sendDY->setText(QString::number(now.date().year()));
        return;
    }
    loadJob();
}

void SendFaxWindow::loadJob() {
    bool ok = false;
    // A FaxID that is not numeric still queries with id 0, but returns before any field is
    // touched.
    const qint64 id = FaxID.trimmed().toLongLong(&ok);
    const Recordset r = m_context.faxDb.query(
        QStringLiteral("SELECT * FROM ") + m_context.jobTable() + QStringLiteral(" WHERE faxid=?"), {id});
    if (!ok || r.count() == 0)
        return;
    const auto text = [&](const char* column) { return r.text(0, QLatin1String(column)); };
    m_faxNumber->setEditText(text("tofax"));
    m_faxName->setText(text("toname"));
    m_faxCompany->setText(text("tocompany"));
    // Only "fine" and "timed" are acted on. Any other stored value leaves the current radio choice
    // as it is.
    if (text("resolution") == QLatin1String("fine"))
        m_resolutionFine->setChecked(true);
    if (text("send_type") == QLatin1String("timed"))
        m_sendTimed->setChecked(true);
    m_sendTH->setText(ZeroPad(text("send_hour"), 2));
    m_sendTM->setText(ZeroPad(text("send_minutes"), 2));
    m_sendDD->setText(ZeroPad(text("send_day"), 2));
    m_sendDM->setText(ZeroPad(text("send_month"), 2));
    m_sendDY->setText(text("send_year"));
    m_faxSubject->setText(text("subject"));
    const int cover = m_coverPage->findText(text("coverpage"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Selecting a listed cover page fires CoverPage_Click, which puts the cover row at the top of
    // the list.
    if (cover >= 0)
        m_coverPage->setCurrentIndex(cover);
    m_faxComments->setPlainText(text("comments"));
    m_fromFax->setText(text("fromfax"));
    m_fromPhone->setText(text("fromphone"));
    m_fromName->setText(text("fromname"));
    m_fromCompany->setText(text("fromcompany"));
    if (r.value(0, QStringLiteral("use_callingcard")).toInt() == 1)
        m_useCallingCard->setChecked(true);
    // The resubmitted job gets its own copies; the old job keeps its files.
    for (QString path : AttachmentPaths(text("attachments"))) {
        // A workstation's job keeps its pages on the fax server.
        if (m_context.atWorkstation())
            path = FetchFromFaxServer(m_context, path, this);
        // A file that is not there is skipped silently, and the job loads without it.
        if (!FileExistsB(path))
            continue;
        int n = 1;
        QString error;
        const QString copy = CopyToOutgoing(m_context.folders, path, &n, &error);
        // A failed copy stops loading at that file. The copies made before it stay listed.
        if (copy.isEmpty()) {
            MsgBox(error);
            return;
        }
        addAttachment(copy);
    }
}

// Every attachment row, the cover row included, is turned back into its stored path form.
FaxForm SendFaxWindow::form() const {
    FaxForm f;
    f.faxNumber = m_faxNumber->currentText();
    f.faxName = m_faxName->text();
    f.faxCompany = m_faxCompany->text();
    f.fromName = m_fromName->text();
    f.fromPhone = m_fromPhone->text();
    f.fromFax = m_fromFax->text();
    f.fromCompany = m_fromCompany->text();
    f.subject = m_faxSubject->text();
    f.comments = m_faxComments->toPlainText();
    f.coverPage = m_coverPage->currentText();
    f.timed = m_sendTimed->isChecked();
    f.sendTH = m_sendTH->text();
    f.sendTM = m_sendTM->text();
    f.sendDD = m_sendDD->text();
    f.sendDM = m_sendDM->text();
    f.sendDY = m_sendDY->text();
    f.fine = m_resolutionFine->isChecked();
    f.useCallingCard = m_useCallingCard->isChecked();
    for (int i = 0; i < m_attachmentList->count(); ++i)
        f.attachments << ToStoredPath(m_attachmentList->item(i)->text());
    return f;
}

bool SendFaxWindow::broadcastMode() const {
    // The recipient controls are disabled only while a broadcast holds recipients, so their state
    // tells the mode.
    return !m_recipientControls.first()->isEnabled();
}

void SendFaxWindow::setRecipientEnabled(bool enabled) {
    for (QWidget* w : std::as_const(m_recipientControls))
        w->setEnabled(enabled);
}

// The broadcast window is created once and kept while a broadcast stands, so opening it again
// shows the same recipients.
void SendFaxWindow::mBroadcast_Click() {
    if (!m_broadcast)
        m_broadcast = std::make_unique<FaxBroadcastWindow>(m_context.edition, m_context.folders,
                                                           m_context.voiceDb, this);
    Prompts().exec(*m_broadcast);
    // A broadcast with recipients that was not cancelled disables the single recipient. Anything
    // else discards the window and enables the recipient again.
    if (!m_broadcast->recipients().isEmpty() && !m_broadcast->Cancel) {
        setRecipientEnabled(false);
        return;
    }
    m_broadcast.reset();
    setRecipientEnabled(true);
}

void SendFaxWindow::mSendFax_Click() {
    FaxJobs jobs(m_context.faxDb);
    FaxSubmission submission(jobs, m_context.folders, m_context.mailbox, m_context.retries);
    // The trimmed subject and comments are written back into the widgets before form() reads them,
    // so what is checked is also what the user sees.
    m_faxSubject->setText(m_faxSubject->text().trimmed());
    m_faxComments->setPlainText(m_faxComments->toPlainText().trimmed());
    const FaxForm f = form();
    // Broadcast needs both the disabled recipient and a live broadcast window.
    const bool broadcast = broadcastMode() && m_broadcast;
    if (const QString problem = submission.check(f, broadcast); !problem.isEmpty()) {
        MsgBox(problem);
        // The focus goes to the number only for a single fax whose number is blank.
        if (!broadcast && f.faxNumber.trimmed().isEmpty())
            m_faxNumber->setFocus();
        return;
    }
    // Each cover page question is asked in turn, and the first No stops the send with nothing
    // stored.
    for (const QString& question : FaxSubmission::coverQuestions(f))
        if (MsgBox(question, Buttons::YesNo) == Answer::No)
            return;
    if (m_context.atWorkstation()) {
        // Only a single fax adds its number to the history. A broadcast's numbers come from its
        // own window.
        if (!broadcast)
            m_history.SaveNumberHistory(f.faxNumber, f.faxName, f.faxCompany);
        const QList<FaxRecipient> to = broadcast
                                           ? m_broadcast->recipients()
                                           : QList<FaxRecipient>{{f.faxNumber, f.faxName, f.faxCompany}};
        // When the server does not confirm, the window stays open with the fax as typed.
        if (!submitToServer(submission.serverStatements(f, to, Clock::now()), f.attachments))
            return;
        if (broadcast)
            m_broadcast.reset();
        // The jobs are the server's to send: no fax line of this computer is asked about.
        hide();
        return;
    }
    SubmitResult result;
    if (broadcast) {
        result = submission.submitBroadcast(f, m_broadcast->recipients(), Clock::now());
    } else {
        m_history.SaveNumberHistory(f.faxNumber, f.faxName, f.faxCompany);
        result = submission.submitSingle(f, Clock::now());
    }
    // An error is shown even when some rows were stored.
    if (!result.error.isEmpty())
        MsgBox(result.error);
    // A refused single job keeps the window open; a broadcast closes once some rows went in.
    if (result.stored == 0)
        return;
    if (broadcast)
        m_broadcast.reset();
    Cancel = false;
    hide();
}

// sent turns true only if faxJobsSent arrives before AskServer returns. Disconnecting afterwards
// stops a later signal from writing to the local variable once it is gone.
bool SendFaxWindow::submitToServer(const QStringList& statements, const QStringList& attachments) {
    bool sent = false;
    QMetaObject::Connection done;
    const auto request = [&](WorkstationClient& client) {
        done = connect(&client, &WorkstationClient::faxJobsSent, this, [&sent] { sent = true; });
        client.SendFaxJobs(statements, attachments);
    };
    AskServer(m_context, QStringLiteral("Sending Fax to Server"), request, this);
    disconnect(done);
    return sent;
}

void SendFaxWindow::FaxLog_Click() {
    FaxLogWindow log(m_context, this);
    // The log is recorded while it is open, so closeModalChildren can hide it.
    m_modalChildren.append(&log);
    // A resubmit from the log reloads this window with that job while the log stays open.
    connect(&log, &FaxLogWindow::resubmit, this, [this](qint64 faxid) {
        FaxType = QStringLiteral("resubmit");
        FaxID = QString::number(faxid);
        LoadFax();
    });
    Prompts().exec(log);
    m_modalChildren.removeAll(&log);
}

QString SendFaxWindow::tempFile(const QString& name) const {
    return m_context.folders.file(QStringLiteral("temp/") + name);
}

void SendFaxWindow::AddAttachmentbutton_Click() {
    // The limit counts every row, the cover row included.
    if (m_attachmentList->count() >= 10) {
        MsgBox(QStringLiteral("You can have a maximum of 10 attachments"));
        return;
    }
    // A document of another kind, its name typed, is converted below.
    const QString chosen = Prompts().openFile({Chooser::Desktop, QStringLiteral("Add Attachment"),
                                               m_context.folders.file(QStringLiteral("coverdata")),
                                               QStringLiteral("Tiff Files(*.tif)"), QStringLiteral("tif")});
    if (chosen.isEmpty())
        return;
    // An empty file is refused before any format check.
    if (QFileInfo(chosen).size() == 0) {
        MsgBox(QStringLiteral("You cannot use an empty file as an attachment"));
        return;
    }
    // Both the TIFF path and the converted document are prepared into this same temporary file and
    // then copied to the outgoing folder.
    const QString test = tempFile(QStringLiteral("faxtest.tif"));
    const QString invalid =
        QStringLiteral("The file you selected was not a valid tif file") + QStringLiteral("\n");
    if (IsTiffFile(chosen)) {
        QString why;
        if (!PrepareFaxImage(test, chosen, &why)) {
            MsgBox(invalid + why);
            return;
        }
        attachPrepared(test);
        return;
    }
    // Ghostscript works beside the event loop, so that the lines go on meanwhile; the document is
    // listed once it is done, and no second one is added before.
    QWidget* add = findChild<QWidget*>(QStringLiteral("AddAttachmentbutton"));
    // The Add button stays disabled until the conversion reports back, so only one conversion runs
    // at a time.
    add->setEnabled(false);
    m_conversion =
        std::make_unique<FaxDocumentConversion>(true, ConversionLimits{}, m_context.folders.temp());
    connect(
        m_conversion.get(), &FaxDocumentConversion::finished, this,
        [this, add, test, invalid](bool ok, const QString& why) {
            // Moving the conversion out of the member clears it for the next document, and the
            // object is freed when the handler ends.
            const std::unique_ptr<FaxDocumentConversion> done = std::move(m_conversion);
            add->setEnabled(true);
            if (!ok) {
                MsgBox(invalid + why);
                return;
            }
            if (!MoveFaxPages(done->pagesFsPath(), test)) {
                MsgBox(QStringLiteral("Cannot write ") + test);
                return;
            }
            attachPrepared(test);
        },
        Qt::QueuedConnection);
    m_conversion->start(chosen);
}

void SendFaxWindow::attachPrepared(const QString& preparedFsPath) {
    int n = 0;
    QString error;
    const QString copy = CopyToOutgoing(m_context.folders, ToStoredPath(preparedFsPath), &n, &error);
    // A copy that failed is not listed: the job would name a file that is not there.
    if (copy.isEmpty()) {
        MsgBox(error);
        return;
    }
    addAttachment(copy);
}

void SendFaxWindow::CoverPage_Click() {
    // Any real cover page puts the cover row at the top once; a second insert is skipped when row
    // 0 already holds it.
    if (m_coverPage->currentIndex() > 0) {
        if (m_attachmentList->count() == 0 || m_attachmentList->item(0)->text() != kCoverPageEntryText)
            m_attachmentList->insertItem(0, kCoverPageEntryText);
        return;
    }
    // The first item of the box, which is no cover page, removes the cover row wherever it is.
    const QList<QListWidgetItem*> found = m_attachmentList->findItems(kCoverPageEntryText, Qt::MatchExactly);
    if (!found.isEmpty())
        delete found.first();
}

void SendFaxWindow::DeleteAttachmentbutton_Click() {
    QListWidgetItem* item = SelectedRow(*m_attachmentList);
    if (!item)
        return;
    // A printed document or a forwarded fax taken off the list cannot be attached again.
    if (!ConfirmLoss(QStringLiteral("Are you sure?"), Icon::None, QStringLiteral("Remove Attachment")))
        return;
    // The cover row is removed by resetting the cover page box, whose signal runs CoverPage_Click
    // to delete the row. File rows are deleted directly.
    if (item->text() == kCoverPageEntryText)
        m_coverPage->setCurrentIndex(0);
    else
        delete item;
}

void SendFaxWindow::showCoverPreview() {
    CoverPageData data;
    data.FromCompany = m_fromCompany->text();
    data.FromName = m_fromName->text();
    data.FromFax = m_fromFax->text();
    data.FromPhone = m_fromPhone->text();
    data.ToName = m_faxName->text();
    data.ToCompany = m_faxCompany->text();
    data.ToFax = m_faxNumber->currentText();
    data.DateTime = QLocale().toString(Clock::now(), QLocale::ShortFormat);
    // The page count is shown as "?" because the pages are only counted at send time.
    data.Pages = QStringLiteral("?");
    data.Subject = m_faxSubject->text();
    data.CoverPageName = m_coverPage->currentText();
    data.Comments = m_faxComments->toPlainText();
    ShowCoverPageByName(data, this, &m_modalChildren);
}

void SendFaxWindow::ViewButton_Click() {
    QListWidgetItem* item = SelectedRow(*m_attachmentList);
    if (!item)
        return;
    const QString t = item->text();
    // Only the last three characters decide, in any case, so "page.TIF" opens in the viewer. Rows
    // that are neither a TIFF nor the cover row do nothing.
    if (t.right(3).toLower() == QLatin1String("tif")) {
        if (!FileExistsB(t)) {
            MsgBox(NoFileText(t, QStringLiteral("File does not exist.")));
            return;
        }
        FaxPageViewer viewer(ToFsPath(t), this);
        m_modalChildren.append(&viewer);
        Prompts().exec(viewer);
        m_modalChildren.removeAll(&viewer);
    } else if (t == kCoverPageEntryText) {
        showCoverPreview();
    }
}

void SendFaxWindow::SaveAttachmentButton_Click() {
    QListWidgetItem* item = SelectedRow(*m_attachmentList);
    // The file chooser opens before the selection is checked, so with no row or the cover row
    // selected nothing is written.
    const QString target = Prompts().saveFile({Chooser::Desktop, QStringLiteral("Save Attachment as"),
                                               m_context.folders.file(QStringLiteral("coverdata")),
                                               QStringLiteral("Tiff Files(*.tif)"), QStringLiteral("tif")});
    if (!item || target.isEmpty() || item->text() == kCoverPageEntryText)
        return;
    // Written beside the target and renamed into place: a page that cannot be read, or a page
    // saved onto itself, leaves the file that was there.
    QFile page(ToFsPath(item->text()));
    if (page.open(QIODevice::ReadOnly))
        WriteChosenFileAtomically(target, page.readAll());
}

void SendFaxWindow::FaxNumber_Click() {
    // On a history match the name and company are replaced; with no match they are left as typed.
    if (const FaxHistoryEntry* entry = m_history.find(m_faxNumber->currentText())) {
        m_faxName->setText(entry->name);
        m_faxCompany->setText(entry->company);
    }
}

void SendFaxWindow::Phonebookbutton_Click() {
    PhonebookForm book(m_context.edition, m_context.voiceDb, this);
    book.setOkCaption(QStringLiteral("&Select"));
    book.setUrlVisible(false);
    Prompts().exec(book);
    if (book.SelectedItem.isEmpty())
        return;
    if (const auto entry = book.entry(book.SelectedItem)) {
        // Number, name and company are trimmed, and name and company are cut to the 40 characters
        // their edits hold.
        m_faxNumber->setEditText(entry->fax.trimmed());
        m_faxName->setText(entry->name.trimmed().left(40));
        m_faxCompany->setText(entry->company.trimmed().left(40));
    }
}

// The recipient as typed becomes a contact, once for each fax number.
void SendFaxWindow::AddThoPhoneBookButton_Click() {
    if (m_faxNumber->currentText().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Please enter a fax number"));
        m_faxNumber->setFocus();
        return;
    }
    if (m_faxName->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Please enter a name"));
        m_faxName->setFocus();
        return;
    }
    PhoneBookRecord contact;
    // Each value is cut to 50 characters before trimming, and the fax number, as cut and trimmed,
    // is what the duplicate check looks up.
    contact.fax = m_faxNumber->currentText().left(50).trimmed();
    contact.sname = m_faxName->text().left(50).trimmed();
    contact.cname = m_faxCompany->text().left(50).trimmed();
    PhoneBookTable book(m_context.voiceDb);
    if (book.HasFax(contact.fax)) {
        MsgBox(QStringLiteral("This faxnumber already exists in the phonebook"));
        return;
    }
    if (!book.Insert(contact))
        MsgBox(QStringLiteral("The contact could not be added: ") + book.lastError(), Buttons::Ok,
               Icon::Exclamation);
}

void SendFaxWindow::mEmail_Click() {
    const FaxForm f = form();
    // The version is written as major.minor.patch, and the product name as the title, a space and
    // the subtitle.
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(CALVORA_VERSION_MAJOR)
                                .arg(CALVORA_VERSION_MINOR)
                                .arg(CALVORA_VERSION_PATCH);
    const FaxEmailResult mail =
        WriteFaxEmail(m_context.folders, f.subject, f.comments, f.attachments, version,
                      m_context.edition.ProductTitle + u' ' + m_context.edition.ProductSubtitle);
    // An error is shown, and the message is still opened when a file path came back.
    if (!mail.error.isEmpty())
        MsgBox(mail.error);
    if (!mail.fsPath.isEmpty())
        OpenOnDesktop(QUrl::fromLocalFile(mail.fsPath), QStringLiteral("the e-mail message"));
}

void SendFaxWindow::mSaveCoversheet_Click() {
    const QString file =
        Prompts().saveFile({Chooser::Desktop, QStringLiteral("Save Cover Data as"),
                            m_context.folders.file(QStringLiteral("coverdata")),
                            QStringLiteral("VoiceMail Cover Data File(*.vcd)"), QStringLiteral("vcd")});
    if (file.isEmpty())
        return;
    QString error;
    // The file is written beside the target and renamed into place, so a failed write leaves the
    // previous file.
    if (!WriteChosenFileAtomically(file, WriteCoverData(form()), &error))
        MsgBox(error);
}

void SendFaxWindow::mLoadCoverSheet_Click() {
    const QString file =
        Prompts().openFile({Chooser::Desktop, QStringLiteral("Load Cover Data"),
                            m_context.folders.file(QStringLiteral("coverdata")),
                            QStringLiteral("VoiceMail Cover Data File(*.vcd)"), QStringLiteral("vcd")});
    QFile in(file);
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return;
    // Starts from the window's current values. The send time fields are not written back, so they
    // keep what the window shows.
    FaxForm f = form();
    ReadCoverData(in.readAll(), f);
    m_faxNumber->setEditText(f.faxNumber);
    m_faxName->setText(f.faxName);
    m_faxCompany->setText(f.faxCompany);
    (f.fine ? m_resolutionFine : m_resolutionStandard)->setChecked(true);
    m_faxSubject->setText(f.subject);
    const int cover = m_coverPage->findText(f.coverPage, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (cover >= 0)
        m_coverPage->setCurrentIndex(cover);
    m_fromFax->setText(f.fromFax);
    m_fromPhone->setText(f.fromPhone);
    m_fromName->setText(f.fromName);
    m_fromCompany->setText(f.fromCompany);
    m_useCallingCard->setChecked(f.useCallingCard);
    // The list is rebuilt from the file's attachment paths only.
    m_attachmentList->clear();
    for (const QString& attachment : f.attachments)
        addAttachment(attachment);
    m_faxComments->setPlainText(f.comments);
}

// Returns false at the limit, so the caller knows the printed file was not listed.
bool SendFaxWindow::addPrintedFile(const QString& storedPath) {
    // The limit holds for printed pages too: a job carries at most ten entries.
    if (m_attachmentList->count() >= 10) {
        MsgBox(QStringLiteral("You can have a maximum of 10 attachments"));
        return false;
    }
    addAttachment(storedPath);
    return true;
}

void SendFaxWindow::addAttachment(const QString& storedPath) {
    // The user reads the path as the system writes it; the job stores it in its own form.
    m_attachmentList->addItem(ToFsPath(storedPath));
}

void SendFaxWindow::closeModalChildren() {
    for (const QPointer<QDialog>& child : std::as_const(m_modalChildren))
        if (child)
            child->hide();
}

} // namespace calvora
