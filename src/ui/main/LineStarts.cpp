#include "ui/main/LineStarts.h"

#include "telephony/LineControl.h"

namespace calvora {

void LineStarts::hold() {
    ++m_holds;
}

void LineStarts::release() {
    --m_holds;
    finishOnceDone();
}

void LineStarts::expect(LineControl& line) {
    if (m_finished)
        return;
    const QObject* key = &line;
    m_lines.insert(key);
    connect(&line, &LineControl::startEnded, this,
            [this, key](const QString& refusal) { lineEnded(key, refusal); });
    // A window closed under its start takes the line with it: that start ends there.
    const QString named = OnOneLine(line.named(QStringLiteral("its window closed before the line served")));
    connect(&line, &QObject::destroyed, this, [this, key, named] { lineEnded(key, named); });
}

void LineStarts::notServing(const QString& named) {
    if (!m_finished)
        m_notServing << named;
}

void LineStarts::lineEnded(const QObject* line, const QString& refusal) {
    // Only a line's first start counts; a start that waited and is retried is not waited for again.
    if (!m_lines.remove(line))
        return;
    if (!refusal.isEmpty())
        m_notServing << refusal;
    finishOnceDone();
}

void LineStarts::finishOnceDone() {
    if (m_finished || m_holds > 0 || !m_lines.isEmpty())
        return;
    m_finished = true;
    emit finished(m_notServing);
}

} // namespace calvora
