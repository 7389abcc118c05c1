#pragma once
// The tests' waits on what runs apart from them (processes, displays, threads), in real time. A
// wait ends with the event it expects and says whether it saw it; its limit is there only to end a
// hang, far above what the busiest machine takes, so no result depends on the machine's speed.
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <functional>

namespace calvora::test {

// The limit of every such wait.
inline constexpr int kHangMs = 120'000;

// Looks at `seen` every `everyMs` until it holds: true as soon as it did (what was seen once
// counts, whatever comes after it), false only once a hang is certain.
inline bool WaitUntil(const std::function<bool()>& seen, int everyMs = 50) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (seen())
            return true;
        if (waited.elapsed() > kHangMs)
            return false;
        QThread::msleep(everyMs);
    }
}

// Whether `process` has ended. QProcess learns of a child's end only while it is waited on (or the
// event loop turns), so its state() alone goes on saying Running long after the child is gone.
inline bool Ended(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(0);
}

// Waits until `process` has written a whole line on its output, or ended: whether it wrote one.
template <typename Process> bool WaitForLine(Process& process) {
    WaitUntil(
        [&] {
            process.waitForReadyRead(10);
            return process.canReadLine() || process.state() == QProcess::NotRunning;
        },
        0);
    return process.canReadLine();
}

} // namespace calvora::test
