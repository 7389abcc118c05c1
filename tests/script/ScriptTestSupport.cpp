/*
 * Reads a document's tree back as plain values for assertions, a nested key:type string or the
 * type codes under one node, and builds device catalogues holding the pseudo device followed by
 * simulated modems that can do voice and fax.
 */
#include "ScriptTestSupport.h"

namespace calvora::test {

QString TreeShape(const ScriptDocument& doc, const QString& key) {
    const ActionTree& tree = doc.tree();
    // An empty key starts the walk at the first node key, the root; an empty tree gives an empty
    // string.
    if (key.isEmpty())
        return tree.nodeKeys().isEmpty() ? QString() : TreeShape(doc, tree.nodeKeys().first());
    QString out = key + u':' + QString::number(doc.actionOfNode(key)->ActionType);
    const QStringList children = tree.childKeys(key);
    if (!children.isEmpty()) {
        QStringList parts;
        for (const QString& c : children)
            parts << TreeShape(doc, c);
        out += u'(' + parts.join(u',') + u')';
    }
    return out;
}

QList<int> ChildTypes(const ScriptDocument& doc, const QString& key) {
    QList<int> types;
    for (const QString& c : doc.tree().childKeys(key))
        types << doc.actionOfNode(c)->ActionType;
    return types;
}

PortList Catalogue(int modems) {
    PortList ports;
    PortRecord none;
    none.AddressName = QStringLiteral("Use No Tapi Device");
    ports << none;
    for (int i = 1; i <= modems; ++i) {
        PortRecord p;
        p.AddressName = QStringLiteral("Simulated Modem %1").arg(i);
        p.ServiceProvider = QStringLiteral("unimdm.tsp");
        // AddressIndex matches the list position: the pseudo device is entry 0, modem i is entry
        // i.
        p.AddressIndex = int16_t(i);
        p.HasFax = true;
        p.HasVoice = true;
        ports << p;
    }
    return ports;
}

} // namespace calvora::test
