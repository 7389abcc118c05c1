#pragma once
// The programs a test runs are those built beside it, found as the program finds its own: from the
// test program's folder, wherever the build folder lies, never at a path compiled in.
#include <QCoreApplication>
#include <QString>

namespace calvora::test {

inline QString BinFolder() {
    return QCoreApplication::applicationDirPath();
}

inline QString ProgramBeside(const QString& name) {
    return BinFolder() + QLatin1Char('/') + name;
}

} // namespace calvora::test
