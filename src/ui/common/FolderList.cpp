#include "ui/common/FolderList.h"

#include <QDir>

namespace calvora {

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    // Return is left to the dialog, whose Ok it presses; only a double click enters a folder.
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::enter);
}

bool FolderList::setPath(const QString& folder) {
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    m_path = QDir::cleanPath(dir.absolutePath());
    clear();
    if (!dir.isRoot())
        addItem(QStringLiteral(".."));
    addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    emit pathChanged(m_path);
    return true;
}

void FolderList::enter(QListWidgetItem* item) {
    if (item)
        setPath(QDir(m_path).filePath(item->text()));
}

} // namespace calvora
