#include "ui/main/ShutdownWindow.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace calvora {

frmShutDown::frmShutDown(const QString& productTitle, std::function<QStringList()> pending, QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("Please wait while the following processes are completing:"))),
      List1(new QListWidget), Timer1(new Timer(this, 500)), m_pending(std::move(pending)) {
    setWindowTitle(QStringLiteral("Shutting Down ") + productTitle);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(List1);
    connect(Timer1, &Timer::timeout, this, &frmShutDown::Timer1_Timer);
    m_shownAt = Clock::nowMs();
    Timer1->setEnabled(true);
}

void frmShutDown::Timer1_Timer() {
    Timer1->setEnabled(false);
    Timer1->setInterval(2000);
    const QStringList captions = m_pending();
    List1->clear();
    List1->addItems(captions);
    if (captions.isEmpty()) {
        accept();
        return;
    }
    // A window that never finishes must not keep the program from ending.
    if (Clock::nowMs() - m_shownAt >= GiveUpAfterMs) {
        MsgBox(QStringLiteral("These windows did not finish in time and will be closed now:\n") +
                   captions.join(QStringLiteral("\n")),
               Buttons::Ok, Icon::Exclamation);
        accept();
        return;
    }
    Timer1->setEnabled(true);
}

} // namespace calvora
