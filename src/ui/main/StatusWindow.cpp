/*
 * Shows the StatusWindowLines model as a two-level tree: one top item per line, with that line's
 * child nodes under it. The constructor builds the tree from the model. After that, portsAdded
 * rebuilds it whole and lineChanged redraws one line. Items are matched to model nodes by the key
 * stored in each item, not by position, and closing only hides the window.
 */
#include "ui/main/StatusWindow.h"

#include "ui/common/ActionIcons.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Item data role that holds the node key, so item() can find a tree item from a model key.
constexpr int kKeyRole = Qt::UserRole + 1;
// 3000 twips at 96 dots per inch.
constexpr int kMinimumSide = 200;

void showNode(QTreeWidgetItem* item, const StatusWindowLines::Node& node) {
    item->setData(0, kKeyRole, node.key);
    item->setText(0, node.text);
    item->setIcon(0, ActionIcon(node.icon));
}

} // namespace

frmStatus::frmStatus(StatusWindowLines& states, QWidget* parent)
    : QWidget(parent), m_statuslist(new QTreeWidget(this)), m_states(states) {
    m_statuslist->setObjectName(QStringLiteral("Statuslist"));
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status Window"));
    setMinimumSize(kMinimumSide, kMinimumSide);
    resize(320, 260);
    m_statuslist->setHeaderHidden(true);
    m_statuslist->setRootIsDecorated(true);
    m_statuslist->setIndentation(18);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_statuslist);
    connect(&m_states, &StatusWindowLines::portsAdded, this, &frmStatus::rebuild);
    connect(&m_states, &StatusWindowLines::lineChanged, this, &frmStatus::showLine);
    rebuild();
}

QTreeWidgetItem* frmStatus::item(const QString& key) const {
    for (int i = 0; i < m_statuslist->topLevelItemCount(); ++i) {
        QTreeWidgetItem* port = m_statuslist->topLevelItem(i);
        if (port->data(0, kKeyRole).toString() == key)
            return port;
        for (int c = 0; c < port->childCount(); ++c)
            if (port->child(c)->data(0, kKeyRole).toString() == key)
                return port->child(c);
    }
    return nullptr;
}

// Adds each port item before calling showLine, because showLine finds the port by its key and does
// nothing when the item is absent.
void frmStatus::rebuild() {
    m_statuslist->clear();
    for (const StatusWindowLines::Line& line : m_states.lines()) {
        auto* port = new QTreeWidgetItem(m_statuslist);
        showNode(port, line.port);
        showLine(line.index);
    }
}

// An index with no model line, or a line whose port item is not in the tree yet, changes nothing.
void frmStatus::showLine(int32_t index) {
    for (const StatusWindowLines::Line& line : m_states.lines()) {
        if (line.index != index)
            continue;
        QTreeWidgetItem* port = item(line.port.key);
        if (!port)
            return;
        showNode(port, line.port);
        // The children are few: show them afresh; the port node keeps its expanded state.
        qDeleteAll(port->takeChildren());
        for (const StatusWindowLines::Node& child : line.children)
            showNode(new QTreeWidgetItem(port), child);
    }
}

void frmStatus::closeEvent(QCloseEvent* event) {
    // The window lives for the whole run; the program's shutdown deletes it without closing it.
    event->ignore();
    // Inside an MDI area the frame is what shows, so hiding only the widget would leave an empty
    // frame behind.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->hide();
    else
        hide();
    emit closedByUser();
}

} // namespace calvora
