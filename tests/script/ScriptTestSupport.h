#pragma once
// Helpers shared by the script model tests: an encoder written from the file layout (independent of
// the writer under test), device catalogues and tree shape readers.
#include "script/OutcomeChooser.h"
#include "script/ScriptDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calvora::test {

// Little-endian fields with 16-bit-length Latin-1 texts, written by hand.
class LayoutEncoder {
public:
    LayoutEncoder& i16(int v) {
        m_bytes.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
        return *this;
    }
    LayoutEncoder& i32(qint64 v) {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.append(char((v >> shift) & 0xff));
        return *this;
    }
    LayoutEncoder& text(const QByteArray& latin1) {
        i16(int(latin1.size()));
        m_bytes.append(latin1);
        return *this;
    }
    LayoutEncoder& raw(const QByteArray& b) {
        m_bytes.append(b);
        return *this;
    }
    // Header with version, counts, ten empty reserved texts and the two carried texts.
    LayoutEncoder& header(int actions, int variables, const QByteArray& c1 = {}, const QByteArray& c2 = {}) {
        i16(1).i16(actions).i16(variables);
        for (int i = 0; i < 10; ++i)
            text({});
        return text(c1).text(c2);
    }
    LayoutEncoder& action(int type, const QByteArray& key, const QByteArray& description,
                          const QByteArray& childOf, int ins, int del,
                          const QList<QByteArray>& settings = {}) {
        i16(type).text(key).text(description);
        for (int n = 0; n < 25; ++n)
            text(n < settings.size() ? settings.at(n) : QByteArray());
        return text(childOf).i16(ins).i16(del);
    }
    LayoutEncoder& variable(const QByteArray& name, const QByteArray& value, qint64 useCount) {
        return text(name).text(value).i32(useCount);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Answers the outcome choice from a queue: the items to tick, or nothing for a cancel (also when the
// queue is empty). Records what was asked.
class ScriptedChooser : public OutcomeChooser {
public:
    QList<std::optional<QList<int>>> answers;
    QStringList captions;
    QList<QStringList> items;

    std::optional<QList<bool>> chooseOutcomes(const QString& caption, const QStringList& list) override {
        captions << caption;
        items << list;
        const std::optional<QList<int>> answer = answers.isEmpty() ? std::nullopt : answers.takeFirst();
        if (!answer)
            return std::nullopt;
        QList<bool> ticked(list.size(), false);
        for (int i : *answer)
            ticked[i] = true;
        return ticked;
    }
};

// "key:type(child, child...)" in pre-order, e.g. "ID 1:0(ID 3:2,ID 2:9999)".
QString TreeShape(const ScriptDocument& doc, const QString& key = QString());
// Outcome/child type codes under a node, in tree order.
QList<int> ChildTypes(const ScriptDocument& doc, const QString& key);
// A catalogue: the pseudo device and simulated modems with voice and fax.
PortList Catalogue(int modems);

} // namespace calvora::test
