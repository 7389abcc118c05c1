#pragma once
// The action tree of a script window as an item model a tree view shows: one node per live action,
// addressed by the action's key. The model also keeps the node collection in the order the nodes
// were added (validation walks it and insertion selects by it) and the selected node.
#include <QHash>
#include <QStandardItemModel>
#include <QStringList>

namespace calvora {

class ActionTree : public QStandardItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, ActionTypeRole };
    enum class Place { LastChildOf, FirstChildOf, After, LastTopLevel };

    explicit ActionTree(QObject* parent = nullptr);

    // Adds a node relative to the node `relativeKey` (ignored for LastTopLevel). Refuses a key
    // that is empty or already present and a relative node that does not exist.
    bool addNode(const QString& key, const QString& text, int16_t actionType, Place place,
                 const QString& relativeKey = QString());
    // Removes the node and every node under it.
    void removeNode(const QString& key);
    void clearNodes();

    bool contains(const QString& key) const { return m_items.contains(key); }
    QString parentKey(const QString& key) const;
    QStringList childKeys(const QString& key) const;
    int childCount(const QString& key) const;
    QString text(const QString& key) const;
    void setText(const QString& key, const QString& text);
    int tag(const QString& key) const;
    void setTag(const QString& key, int tag);
    QModelIndex indexOf(const QString& key) const;

    int nodeCount() const { return int(m_order.size()); }
    // Keys of the live nodes in the order they were added.
    const QStringList& nodeKeys() const { return m_order; }

    QString selectedKey() const { return m_selected; }
    void select(const QString& key);

signals:
    void selectionChanged(const QString& key);

private:
    void forget(QStandardItem* item);

    QHash<QString, QStandardItem*> m_items;
    QStringList m_order;
    QString m_selected;
};

} // namespace calvora
