#pragma once
// Temporary folders a case runs programs and loads libraries from. The temporary folder (TMPDIR)
// may lie on a file system mounted noexec, as /tmp does on many hardened machines: a program copied
// there is refused ("Permission denied") and a library is not mapped.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace calvora::test {

// The folders a case's runnable folder may be made in, best first: the temporary folder, /var/tmp,
// /tmp and the folder of the running test program, each once, those on a file system mounted
// noexec left out (and named in `noexec`).
QStringList PlacesToRunFrom(QStringList* noexec = nullptr);

// A new temporary folder in the first of those places; null when there is none, `why` saying so.
std::unique_ptr<QTemporaryDir> RunnableTemporaryDir(QString* why);

} // namespace calvora::test
