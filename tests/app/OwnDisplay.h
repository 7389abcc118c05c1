#pragma once
// An X server of a case's own that stays as it is for the whole case: it is not reset when its last
// client leaves, so a program started just after another ended finds it serving, with what the case
// put on it. Its display number is the case's own from the start to the end, even after its server
// has ended: no other server of the machine takes it meanwhile.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace calvora::test {

class OwnDisplay {
public:
    // Claims a display number, starts the server on it and waits until it serves; name() stays
    // empty when it does not (state() says why).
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
    // Ends the server; the display's number stays claimed until the display is destroyed, so a
    // program started afterwards cannot reach any server there.
    void end();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_name;
    // The claim of the number: the lock file X servers keep, naming this process, and the display's
    // abstract socket, bound here (-1 when no number was free).
    QString m_lock;
    int m_socket = -1;
    // Kept for what state() says once the server has ended, when QProcess no longer gives it.
    qint64 m_pid = 0;
};

} // namespace calvora::test
