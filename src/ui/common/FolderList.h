#pragma once
// A folder list: the parent folder ("..") and the sub-folders of the current folder, one per row;
// a double click on a row moves into it. Both file pickers use it.
#include <QListWidget>

namespace calvora {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The current folder in file-system form, without a final "/" (except the root itself).
    QString path() const { return m_path; }
    // Moves to the folder; false, leaving the list where it was, when it does not exist.
    bool setPath(const QString& folder);

signals:
    void pathChanged(const QString& path);

private:
    void enter(QListWidgetItem* item);

    QString m_path;
};

} // namespace calvora
