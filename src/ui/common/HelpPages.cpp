#include "ui/common/HelpPages.h"

#include "base/Paths.h"
#include "base/RegularFile.h"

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
    // Whatever stands at the name is the page: one that is no file is told as the page is read.
    for (const QString& folder : m_folders)
        if (!WhatStandsAt(folder + name).isEmpty())
            return folder + name;
    return {};
}

} // namespace calvora
