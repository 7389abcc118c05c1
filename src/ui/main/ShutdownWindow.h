#pragma once
// "Shutting Down …": lists the windows that are still finishing their work while the main window
// closes, and hides itself once they are gone.
#include "base/Timer.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;

namespace calvora {

class frmShutDown : public QDialog {
    Q_OBJECT
public:
    // `pending` gives the captions of the windows still open that the shutdown waits for.
    frmShutDown(const QString& productTitle, std::function<QStringList()> pending, QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* List1;
    Timer* Timer1;
    static constexpr qint64 GiveUpAfterMs = 60'000;

private:
    void Timer1_Timer();
    std::function<QStringList()> m_pending;
    qint64 m_shownAt = 0;
};

} // namespace calvora
