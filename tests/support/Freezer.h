#pragma once
// A group of the system's freezer that a test makes, frozen from the start: a process that writes
// its number into joinFile() is frozen at once, as a session or container manager freezes one. The
// cgroup v1 freezer shows a frozen process as waiting for the disk ('D'); v2's shows it asleep. A
// v1-frozen process that is killed ends only once thawed: the group thaws each time all in it have
// been killed (as someone would thaw it later), and freezes again for the next one. The group is
// thawed and removed when the test ends.
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace calvora::test {

class FrozenGroup {
public:
    enum class Freezer { V1, V2 };

    explicit FrozenGroup(Freezer freezer) : m_freezer(freezer) {
        const QString mount = mountOf(freezer);
        if (mount.isEmpty()) {
            m_unusable = freezer == Freezer::V1 ? "no cgroup v1 freezer is mounted" : "no cgroup2 is mounted";
            return;
        }
        m_folder = mount + QString("/calvora-test-%1-%2").arg(::getpid()).arg(quintptr(this));
        if (!QDir().mkdir(m_folder) || !write(stateFile(), frozen())) {
            m_unusable =
                "the freezer at " + mount + " cannot be used here (a group cannot be made and frozen)";
            QDir().rmdir(m_folder);
            m_folder.clear();
            return;
        }
        m_thawer = std::thread([this] { thawWhatIsKilled(); });
    }
    FrozenGroup(const FrozenGroup&) = delete;
    FrozenGroup& operator=(const FrozenGroup&) = delete;
    ~FrozenGroup() {
        if (m_folder.isEmpty())
            return;
        m_done = true;
        m_thawer.join();
        write(stateFile(), thawed());
        // What a failed case left is let go, then the group.
        WaitUntil([&] { return members().isEmpty(); }, 10);
        for (const QString& pid : members())
            write(QFileInfo(m_folder).path() + "/cgroup.procs", pid.toLatin1());
        QDir().rmdir(m_folder);
    }

    // Why the freezer cannot be used here; "" when it can.
    const QString& unusable() const { return m_unusable; }
    // The file a process writes its number to, to join the group and so be frozen.
    QString joinFile() const { return m_folder + "/cgroup.procs"; }
    // The numbers of the processes in the group.
    QStringList members() const {
        QFile procs(joinFile());
        if (!procs.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(procs.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    static QString mountOf(Freezer freezer) {
        QFile mounts("/proc/self/mountinfo");
        if (!mounts.open(QIODevice::ReadOnly))
            return {};
        // "<id> <parent> <dev> <root> <mount point> <options> [<optional>...] - <type> <source> <super
        // options>"
        for (const QString& line : QString::fromLatin1(mounts.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList after = line.section(" - ", 1).split(' ');
            const QString point = line.section(' ', 4, 4);
            if (freezer == Freezer::V2 && after.value(0) == "cgroup2")
                return point;
            if (freezer == Freezer::V1 && after.value(0) == "cgroup" &&
                after.value(2).split(',').contains("freezer"))
                return point;
        }
        return {};
    }
    QString stateFile() const {
        return m_folder + (m_freezer == Freezer::V1 ? "/freezer.state" : "/cgroup.freeze");
    }
    QByteArray frozen() const { return m_freezer == Freezer::V1 ? "FROZEN" : "1"; }
    QByteArray thawed() const { return m_freezer == Freezer::V1 ? "THAWED" : "0"; }
    static bool write(const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
    }
    // Whether the process has a SIGKILL waiting for it.
    static bool Killed(const QString& pid) {
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly))
            return true;
        for (const QByteArray& line : status.readAll().split('\n'))
            if ((line.startsWith("ShdPnd:") || line.startsWith("SigPnd:")) &&
                (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGKILL - 1))))
                return true;
        return false;
    }
    void thawWhatIsKilled() {
        while (!m_done) {
            const QStringList in = members();
            if (!in.isEmpty() && std::all_of(in.begin(), in.end(), Killed)) {
                write(stateFile(), thawed());
                WaitUntil([&] { return members().isEmpty(); }, 10);
                write(stateFile(), frozen());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    Freezer m_freezer;
    QString m_folder;
    QString m_unusable;
    std::atomic<bool> m_done{false};
    std::thread m_thawer;
};

} // namespace calvora::test
