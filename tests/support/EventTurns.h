#pragma once
// Counts the turns in which posted events are delivered, to act at one of them: a test of code
// that lets events run (a nested loop, `processEvents`, the clock's waits) acts at each turn in
// turn, or sees that none came.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>

namespace calvora::test {

// Runs `act` at the `turn`-th delivery of posted events from now on (0: at once). A delivery hands
// over only what was posted before it began, so each turn of the event loop, of `processEvents` or
// of the clock's waits counts once.
class AtTurn : public QObject {
public:
    AtTurn(int turn, std::function<void()> act) : m_left(turn), m_act(std::move(act)) {
        if (m_left <= 0)
            fire();
        else
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool fired() const { return m_fired; }

protected:
    void customEvent(QEvent*) override {
        if (--m_left > 0)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        else
            fire();
    }

private:
    void fire() {
        m_fired = true;
        if (m_act)
            m_act();
    }
    int m_left;
    std::function<void()> m_act;
    bool m_fired = false;
};

} // namespace calvora::test
