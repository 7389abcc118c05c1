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

void LineStarts::watch(LineControl& line) {
    const QObject* key = &line;
    connect(&line, &LineControl::startBegun, this, [this, key] { lineBegun(key); });
    connect(&line, &LineControl::startEnded, this,
            [this, key](const QString& refusal) { lineEnded(key, refusal); });
    // A line made later at the same address is another line. The start of a line that goes has
    // ended already: the line ends it as it goes.
    connect(&line, &QObject::destroyed, this, [this, key] { m_begun.remove(key); });
}

void LineStarts::notServing(const QString& named) {
    if (!m_finished)
        m_notServing << named;
}

void LineStarts::lineBegun(const QObject* line) {
    // Only a line's first start counts; a start that waited and is retried is not waited for again.
    if (m_finished || m_begun.contains(line))
        return;
    m_begun.insert(line);
    m_lines.insert(line);
}

void LineStarts::lineEnded(const QObject* line, const QString& refusal) {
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
