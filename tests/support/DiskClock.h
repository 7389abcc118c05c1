#pragma once
// A folder judged clean is kept only when it changed before the judging began, as the disk's clock
// tells it; that clock moves in ticks of a few milliseconds.
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora::test {

// Waits until the disk's clock has passed the last change of `folder` and every folder in it, so
// that a judging that begins now finds each of them changed before it. The clock is read from a
// file made in `scratch`, a folder on the same disk outside `folder`.
inline void LetTheDiskClockPass(const QString& folder, const QString& scratch) {
    const auto changed = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ctim;
    };
    const auto later = [](const timespec& a, const timespec& b) {
        return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
    };
    timespec latest = changed(folder);
    for (QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        if (const timespec at = changed(it.next()); later(at, latest))
            latest = at;
    const QString probe = scratch + QStringLiteral("/.disk-clock");
    for (;;) {
        QFile::remove(probe);
        QFile made(probe);
        made.open(QIODevice::WriteOnly);
        made.close();
        const bool passed = later(changed(probe), latest);
        QFile::remove(probe);
        if (passed)
            return;
        QThread::usleep(500);
    }
}

} // namespace calvora::test
