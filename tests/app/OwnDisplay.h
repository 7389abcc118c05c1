#pragma once
// An X server of a case's own (Xvfb, on a display number free when it starts) that stays as it is
// for the whole case: it is not reset when its last client leaves, so a program started just after
// another ended finds it serving, with what the case put on it.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace calvora::test {

class OwnDisplay {
public:
    // Starts the server and waits until it serves; name() stays empty when it does not (state()
    // says why).
    OwnDisplay();
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    // ":n", empty when the server did not start.
    QString name() const { return m_name; }
    bool serves();
    // What the server is doing now, for a failure's message: whether it runs and takes a
    // connection, or how it ended and what it said.
    QString state();
    // Ends the server so that it removes its lock and socket: a display left with a stale claim is
    // one that another run's server, choosing its number at that moment, may take half-way.
    void end();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_name;
    // Kept for what state() says once the server has ended, when QProcess no longer gives it.
    qint64 m_pid = 0;
};

} // namespace calvora::test
