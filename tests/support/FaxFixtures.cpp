#include "support/FaxFixtures.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace calvora::test {

void MakeFaxPages(const QString& fsPath, int pages, bool fine) {
    const QByteArray program = QByteArrayLiteral("/Helvetica findfont 48 scalefont setfont 1 1 ") +
                               QByteArray::number(pages) +
                               QByteArrayLiteral(" { /n exch def 72 700 moveto (Page ) show n 3 string cvs "
                                                 "show 72 100 moveto 500 n 100 mul add 600 lineto stroke "
                                                 "showpage } for\n");
    QProcess gs;
    gs.start(QStringLiteral("gs"),
             {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
              QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=tiffg3"),
              fine ? QStringLiteral("-r204x196") : QStringLiteral("-r204x98"),
              fine ? QStringLiteral("-g1728x2156") : QStringLiteral("-g1728x1078"),
              QStringLiteral("-sOutputFile=") + fsPath, QStringLiteral("-")});
    ASSERT_TRUE(gs.waitForStarted()) << "Ghostscript (gs) is not installed";
    gs.write(program);
    gs.closeWriteChannel();
    ASSERT_TRUE(gs.waitForFinished(30000));
    ASSERT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().constData();
    ASSERT_TRUE(QFile::exists(fsPath));
}

bool SameFaxPages(const QString& a, const QString& b, QString* difference) {
    QProcess cmp;
    cmp.start(QStringLiteral("tiffcmp"), {a, b});
    if (!cmp.waitForFinished(30000)) {
        if (difference)
            *difference = QStringLiteral("tiffcmp did not run (package libtiff-tools)");
        return false;
    }
    if (difference)
        *difference = QString::fromLocal8Bit(cmp.readAllStandardOutput() + cmp.readAllStandardError());
    return cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

} // namespace calvora::test
