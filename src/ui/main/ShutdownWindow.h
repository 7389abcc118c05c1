#pragma once
// "Shutting Down …": lists the windows that are still finishing their work while the main window
// closes, and hides itself once they are gone (or, after a minute, closes them).
#include "base/Timer.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;

namespace calvora {

class frmShutDown : public QDialog {
    Q_OBJECT
public:
    // `pending` gives the windows still open that the shutdown waits for; those still open after
    // GiveUpAfterMs are named and closed.
    frmShutDown(const QString& productTitle, std::function<QList<QWidget*>()> pending,
                QWidget* parent = nullptr);

    static constexpr qint64 GiveUpAfterMs = 60'000;

private:
    QLabel* m_label1 = nullptr;
    QListWidget* m_list1 = nullptr;
    Timer* m_timer1 = nullptr;

    void Timer1_Timer();
    std::function<QList<QWidget*>()> m_pending;
    qint64 m_shownAt = 0;
};

} // namespace calvora
