/*
 * Builds the check window and runs the check. ProgressPicture paints a green bar onto a 300x20
 * image. CheckDatabaseForm runs MessageStoreCheck synchronously, feeding its percent to the bar
 * and each listed folder to NewMessages' counter, then arms a timer whose handler stops it and
 * accepts. ShowDatabaseCheck does the work first and only then shows the form modally under a wait
 * cursor.
 */
#include "ui/voicemail/CheckDatabaseForm.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "base/Timer.h"
#include "voicemail/NewMessages.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace calvora {

namespace {
constexpr int kCloseAfterMs = 100;
const QColor kBarColour(0, 128, 0);
} // namespace

ProgressPicture::ProgressPicture(QWidget* parent) : QWidget(parent), m_image(300, 20, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setFixedSize(m_image.size());
}

void ProgressPicture::DrawProgress(int percent) {
    // Width is the image width times percent over 100, rounded half to even: on 300 pixels, 37
    // gives 111 and 100 gives 300. The image is never cleared, so a lower percent after a higher
    // one leaves the wider bar.
    m_barWidth = int(RoundHalfEven(double(m_image.width()) / 100.0 * double(percent)));
    QPainter painter(&m_image);
    painter.fillRect(0, 0, m_barWidth, m_image.height(), kBarColour);
    update();
}

void ProgressPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, m_image);
}

CheckDatabaseForm::CheckDatabaseForm(QWidget* parent)
    : QDialog(parent), m_picture1(new ProgressPicture(this)), m_timer1(new Timer(this, kCloseAfterMs)) {
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    setWindowTitle(QStringLiteral("Checking Database System, please Wait"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture1);
    connect(m_timer1, &Timer::timeout, this, [this] {
        m_timer1->stop();
        accept();
    });
}

MessageStoreCheck::Outcome CheckDatabaseForm::CheckMessageStore(Database& voiceDb,
                                                                const ProgramFolders& folders,
                                                                MarkedSetDisposal& deferred,
                                                                QString* finding) {
    qint32 voice = 0;
    qint32 fax = 0;
    MessageStoreCheck check(
        voiceDb, folders, [this](int percent) { m_picture1->DrawProgress(percent); },
        [&](const MessageStore::FolderListing& folder) { NewMessages::CountFolder(folder, voice, fax); });
    // Asked before the check runs, so the check keeps the marked sets for takeMarkedSets to hand
    // over after it.
    check.deferMarkedSets();
    const MessageStoreCheck::Outcome outcome = check.CheckMessageStore();
    deferred = check.takeMarkedSets();
    if (finding)
        *finding = check.finding();
    // The counts stand only when every folder was seen.
    if (outcome == MessageStoreCheck::Outcome::Done)
        NewMessages::instance().SetCounts(voice, fax);
    // Armed only after the work, so the 100 ms start once the bar is complete, and the window
    // closes itself soon after exec shows it.
    m_timer1->setEnabled(true);
    return outcome;
}

MessageStoreCheck::Outcome ShowDatabaseCheck(Database& voiceDb, const ProgramFolders& folders,
                                             MarkedSetDisposal& deferred, QString* finding) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CheckDatabaseForm form;
    const MessageStoreCheck::Outcome outcome = form.CheckMessageStore(voiceDb, folders, deferred, finding);
    Prompts().exec(form);
    QApplication::restoreOverrideCursor();
    return outcome;
}

} // namespace calvora
