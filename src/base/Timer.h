#pragma once
// Every wait of the system goes through these. A Timer fires every `interval` ms while enabled; an
// interval of 0 means disabled. The clock is either the real one or a virtual one that tests
// advance without sleeping; the virtual clock also delivers queued events between timer ticks.
#include <QDateTime>
#include <QObject>
#include <functional>

class QTimer;

namespace calvora {

class Clock {
public:
    // Milliseconds since an arbitrary start; monotonic.
    static qint64 nowMs();
    // Local date and time: real, or the virtual start time plus the virtual elapsed time.
    static QDateTime now();
    static bool isVirtual();
    // Switches the process to a virtual clock starting at `start` (tests only).
    static void useVirtual(const QDateTime& start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // Advances the virtual clock by `ms`, firing due timers in order and delivering queued events.
    static void advance(qint64 ms);
    // Advances in steps until `done` holds or `maxMs` has passed; returns whether `done` held.
    static bool advanceUntil(const std::function<bool()>& done, qint64 maxMs, qint64 stepMs = 10);
    // Delivers queued events (on the real clock: processes events once).
    static void processQueued();
};

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr, int intervalMs = 0);
    ~Timer() override;

    int interval() const { return m_interval; }
    // Setting the interval restarts a running timer; 0 stops it.
    void setInterval(int ms);
    bool isEnabled() const { return m_enabled; }
    // Enabling a running timer changes nothing; enabling with interval 0 arms nothing.
    void setEnabled(bool enabled);
    void start(int ms) {
        setInterval(ms);
        setEnabled(true);
    }
    void stop() { setEnabled(false); }
    bool isActive() const { return m_enabled && m_interval > 0; }

    // Runs `fn` once after `ms` on the system clock; the call is dropped when `context` dies first.
    static void singleShot(int ms, QObject* context, std::function<void()> fn);

signals:
    void timeout();

private:
    friend class Clock;
    void arm();
    void disarm();
    void fire();

    int m_interval = 0;
    bool m_enabled = false;
    QTimer* m_real = nullptr;
    qint64 m_dueAt = 0;
    quint64 m_sequence = 0;
};

} // namespace calvora
