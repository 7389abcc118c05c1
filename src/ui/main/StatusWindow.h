#pragma once
// "Status Window": the line states shown as a tree. The user's close only hides it and tells the
// main window, which keeps its menu check and the "statuswindow" setting in step.
#include "ui/main/StatusWindowLines.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace calvora {

class frmStatus : public QWidget {
    Q_OBJECT
public:
    explicit frmStatus(StatusWindowLines& states, QWidget* parent = nullptr);

    // The item of a node key ("M 1", "T 1"...), nullptr when the tree has none.
    QTreeWidgetItem* item(const QString& key) const;

signals:
    // The user closed the window; it is hidden already.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTreeWidget* m_statuslist = nullptr;

    void rebuild();
    void showLine(int32_t index);

    StatusWindowLines& m_states;
};

} // namespace calvora
