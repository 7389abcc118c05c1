/*
 * Keeps the shutdown dialog polling its pending-windows callback until nothing is left to wait
 * for. The constructor records when the dialog was shown and starts the timer at half a second.
 * Each tick lists the captions of the windows still pending, then does one of three things:
 * accepts the dialog when none remain; names and closes them once GiveUpAfterMs has passed since
 * it was shown; or restarts the timer for another round.
 */
#include "ui/main/ShutdownWindow.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace calvora {

frmShutDown::frmShutDown(const QString& productTitle, std::function<QList<QWidget*>()> pending,
                         QWidget* parent)
    : QDialog(parent),
      m_label1(new QLabel(QStringLiteral("Please wait while the following processes are completing:"))),
      m_list1(new QListWidget), m_timer1(new Timer(this, 500)), m_pending(std::move(pending)) {
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_list1->setObjectName(QStringLiteral("List1"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    setWindowTitle(QStringLiteral("Shutting Down ") + productTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_list1);
    connect(m_timer1, &Timer::timeout, this, &frmShutDown::Timer1_Timer);
    // The give-up time is measured from this moment, so the minute also counts the time before the
    // first tick.
    m_shownAt = Clock::nowMs();
    m_timer1->setEnabled(true);
}

void frmShutDown::Timer1_Timer() {
    // The timer stays off for the whole tick, so no second tick can run while the message below
    // waits for the user. Only the first tick comes after 500; every later one waits 2000.
    m_timer1->setEnabled(false);
    m_timer1->setInterval(2000);
    // Watched: a window may go while the message below waits for the user, or with another.
    const QList<QWidget*> pending = m_pending();
    const QList<QPointer<QWidget>> windows(pending.cbegin(), pending.cend());
    QStringList captions;
    for (const QPointer<QWidget>& window : windows)
        captions << window->windowTitle();
    m_list1->clear();
    m_list1->addItems(captions);
    // An empty list accepts the dialog at once, with no message; the timer is not restarted, so no
    // further tick comes.
    if (captions.isEmpty()) {
        accept();
        return;
    }
    // A window that never finishes (one nobody answers) must not keep the program from ending.
    if (Clock::nowMs() - m_shownAt >= GiveUpAfterMs) {
        MsgBox(QStringLiteral("These windows did not finish in time and will be closed now:\n") +
                   captions.join(QStringLiteral("\n")),
               Buttons::Ok, Icon::Exclamation);
        // Only windows whose watched pointer still holds are closed; one that went while the
        // message was open is skipped.
        for (const QPointer<QWidget>& window : windows)
            if (window)
                window->close();
        accept();
        return;
    }
    m_timer1->setEnabled(true);
}

} // namespace calvora
