/*
 * Builds the "Loading Messages" window, whose timer fires one second after construction and runs
 * BuildMessageList once, showing the running row count and then accepting. LoadMessages runs the
 * window through the prompt service. When the window never ran the scan, LoadMessages calls it
 * directly, so the list is always built before it returns.
 */
#include "ui/voicemail/LoadMessagesForm.h"

#include "base/Prompts.h"
#include "base/Timer.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace calvora {

namespace {
constexpr int kScanAfterMs = 1000;
} // namespace

frmLoadMessages::frmLoadMessages(Database& voiceDb, const ProgramFolders& folders, MessageKinds kinds,
                                 QWidget* parent)
    : QDialog(parent), m_voiceDb(voiceDb), m_folders(folders), m_kinds(kinds),
      m_lblProgress(new QLabel(QStringLiteral("0"))), m_loadTimer(new Timer(this, kScanAfterMs)) {
    setObjectName(QStringLiteral("frmLoadMessages"));
    setWindowTitle(QStringLiteral("Loading Messages"));
    m_lblProgress->setObjectName(QStringLiteral("lblProgress"));
    m_lblProgress->setAlignment(Qt::AlignCenter);
    m_loadTimer->setObjectName(QStringLiteral("LoadTimer"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblProgress);
    setMinimumWidth(260);
    connect(m_loadTimer, &Timer::timeout, this, &frmLoadMessages::LoadTimer_Timer);
    m_loadTimer->setEnabled(true);
}

void frmLoadMessages::LoadTimer_Timer() {
    // Stopped first so no second tick arrives while processEvents below lets events through;
    // m_scanned also guards direct calls.
    m_loadTimer->setEnabled(false);
    if (m_scanned)
        return;
    m_scanned = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_listing = BuildMessageList(m_voiceDb, m_folders, m_kinds, [this](int rows) {
        m_lblProgress->setText(QString::number(rows));
        // Lines and other windows go on between rows; the user waits behind this modal window.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    QApplication::restoreOverrideCursor();
    accept();
}

std::optional<MessageListing> LoadMessages(Database& voiceDb, const ProgramFolders& folders,
                                           MessageKinds kinds, QWidget* parent) {
    frmLoadMessages form(voiceDb, folders, kinds, parent);
    Prompts().exec(form);
    if (!form.scanned())
        form.LoadTimer_Timer();
    return form.listing();
}

} // namespace calvora
