#include "ui/common/HtmlHelp.h"

#include "base/Paths.h"

#include <QDesktopServices>
#include <QUrl>

namespace calvora {

void ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    // The help ships as HTML pages in a folder named like the help file without its extension.
    QString base = ToFsPath(helpFile);
    const int dot = int(base.lastIndexOf(u'.'));
    if (dot > base.lastIndexOf(u'/'))
        base = base.left(dot);
    // A topic may name the help window after ">" ("ipsetup.htm>sidewindow"); the browser has one.
    const QString file = topic.section(u'>', 0, 0);
    const QString page = base + u'/' + (file.isEmpty() ? QStringLiteral("index.htm") : file);
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace calvora
