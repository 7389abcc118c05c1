#include "ui/common/HelpPages.h"

#include "base/Paths.h"

#include <QFileInfo>

namespace calvora {

HelpPages::HelpPages(const QString& helpFile) : m_helpFile(helpFile) {
    // Without a help file there are no pages (never a folder relative to wherever the program runs).
    if (helpFile.isEmpty())
        return;
    QString base = ToFsPath(helpFile);
    const int slash = int(base.lastIndexOf(u'/'));
    const int dot = int(base.lastIndexOf(u'.'));
    if (dot > slash)
        base = base.left(dot);
    m_folders << base + u'/' << base.left(slash + 1) + QStringLiteral("help/");
}

QString HelpPages::pageOfTopic(const QString& topic) {
    const QString page = topic.section(u'>', 0, 0).trimmed();
    return page.isEmpty() ? QStringLiteral("index.htm") : page;
}

QString HelpPages::find(const QString& page) const {
    const QString name = QFileInfo(page).fileName();
    if (name.isEmpty())
        return {};
    for (const QString& folder : m_folders)
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return {};
}

} // namespace calvora
