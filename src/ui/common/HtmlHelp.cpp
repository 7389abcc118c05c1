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
    const QString page = base + u'/' + (topic.isEmpty() ? QStringLiteral("index.htm") : topic);
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace calvora
