#include "ui/common/HtmlHelp.h"

#include "base/Paths.h"
#include "core/MessageBox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace calvora {

bool ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    // The help ships as HTML pages in a folder named like the help file without its extension.
    QString base = ToFsPath(helpFile);
    const int dot = int(base.lastIndexOf(u'.'));
    if (dot > base.lastIndexOf(u'/'))
        base = base.left(dot);
    // A topic may name the help window after ">" ("ipsetup.htm>sidewindow"); the browser has one.
    const QString file = topic.section(u'>', 0, 0);
    const QString page = base + u'/' + (file.isEmpty() ? QStringLiteral("index.htm") : file);
    if (!QFileInfo(page).isFile()) {
        MsgBox(QStringLiteral("There is no help page for this topic (") + QFileInfo(page).fileName() +
                   QStringLiteral(").\r\nThe help pages are kept in ") + base + QStringLiteral("."),
               Buttons::Ok, Icon::Exclamation);
        return false;
    }
    return OpenOnDesktop(QUrl::fromLocalFile(page), QStringLiteral("the help page"));
}

bool OpenOnDesktop(const QUrl& url, const QString& what) {
    if (QDesktopServices::openUrl(url))
        return true;
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toString();
    MsgBox(QStringLiteral("The desktop could not open ") + what + QStringLiteral(" (") + where +
               QStringLiteral(").\r\nNo program for it is set up on this computer."),
           Buttons::Ok, Icon::Exclamation);
    return false;
}

} // namespace calvora
