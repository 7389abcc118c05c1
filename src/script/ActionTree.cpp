/*
 * Keeps one QStandardItem per action key and tracks each in three places: the model rows,
 * `m_items` for lookup by key, and `m_order` for the order nodes were added. `addNode` writes to
 * all three. `removeNode` and `clearNodes` must empty the hash and order list as well, because the
 * model deletes removed items and the hash would otherwise hold freed pointers. Readers given an
 * unknown key return an empty string, 0 or an invalid index rather than failing.
 */
#include "script/ActionTree.h"

namespace calvora {

ActionTree::ActionTree(QObject* parent) : QStandardItemModel(parent) {}

bool ActionTree::addNode(const QString& key, const QString& text, int16_t actionType, Place place,
                         const QString& relativeKey) {
    // A refused key leaves the model untouched; keys are unique, so `m_order.removeOne` later
    // drops the only copy.
    if (key.isEmpty() || m_items.contains(key))
        return false;
    QStandardItem* relative = nullptr;
    // The relative is looked up before the item is created, so a missing relative returns without
    // leaking a new item.
    if (place != Place::LastTopLevel) {
        relative = m_items.value(relativeKey);
        if (!relative)
            return false;
    }
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(key, KeyRole);
    item->setData(int(actionType), ActionTypeRole);
    switch (place) {
    case Place::LastTopLevel:
        appendRow(item);
        break;
    case Place::LastChildOf:
        relative->appendRow(item);
        break;
    case Place::FirstChildOf:
        relative->insertRow(0, item);
        break;
    case Place::After: {
        // A top-level relative has no parent item, so the invisible root holds its siblings; a
        // relative at row 2 puts the new node at row 3.
        QStandardItem* parent = relative->parent() ? relative->parent() : invisibleRootItem();
        parent->insertRow(relative->row() + 1, item);
        break;
    }
    }
    m_items.insert(key, item);
    m_order.append(key);
    return true;
}

// Walks the subtree depth first, dropping each key from the hash and order list and clearing the
// selection if it is among them.
void ActionTree::forget(QStandardItem* item) {
    for (int i = 0; i < item->rowCount(); ++i)
        forget(item->child(i));
    const QString key = item->data(KeyRole).toString();
    m_items.remove(key);
    m_order.removeOne(key);
    if (m_selected == key)
        m_selected.clear();
}

void ActionTree::removeNode(const QString& key) {
    QStandardItem* item = m_items.value(key);
    if (!item)
        return;
    // Must run before `removeRow`, which deletes the item and its children; `parent()` and `row()`
    // are still valid here.
    forget(item);
    QStandardItem* parent = item->parent() ? item->parent() : invisibleRootItem();
    parent->removeRow(item->row());
}

void ActionTree::clearNodes() {
    // `clear()` deletes every item, so the hash, order list and selection are reset with it.
    clear();
    m_items.clear();
    m_order.clear();
    m_selected.clear();
}

QString ActionTree::parentKey(const QString& key) const {
    QStandardItem* item = m_items.value(key);
    return item && item->parent() ? item->parent()->data(KeyRole).toString() : QString();
}

QStringList ActionTree::childKeys(const QString& key) const {
    QStringList keys;
    if (QStandardItem* item = m_items.value(key))
        for (int i = 0; i < item->rowCount(); ++i)
            keys.append(item->child(i)->data(KeyRole).toString());
    return keys;
}

int ActionTree::childCount(const QString& key) const {
    QStandardItem* item = m_items.value(key);
    return item ? item->rowCount() : 0;
}

QString ActionTree::text(const QString& key) const {
    QStandardItem* item = m_items.value(key);
    return item ? item->text() : QString();
}

void ActionTree::setText(const QString& key, const QString& text) {
    if (QStandardItem* item = m_items.value(key))
        item->setText(text);
}

int ActionTree::tag(const QString& key) const {
    QStandardItem* item = m_items.value(key);
    return item ? item->data(TagRole).toInt() : 0;
}

void ActionTree::setTag(const QString& key, int tag) {
    if (QStandardItem* item = m_items.value(key))
        item->setData(tag, TagRole);
}

QModelIndex ActionTree::indexOf(const QString& key) const {
    QStandardItem* item = m_items.value(key);
    return item ? item->index() : QModelIndex();
}

void ActionTree::select(const QString& key) {
    // Selecting an unknown key or the current one sends no signal, so listeners see one signal per
    // real change.
    if (!m_items.contains(key) || key == m_selected)
        return;
    m_selected = key;
    emit selectionChanged(key);
}

} // namespace calvora
