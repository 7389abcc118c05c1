#pragma once
// The end of the program's start, told once every step of it has run and every line whose start
// began meanwhile (an auto-run row, an edition's own script) has ended that start, serving or
// refused. Nothing is timed: each step and each line says when it is done.
#include <QObject>
#include <QSet>
#include <QStringList>

namespace calvora {

class LineControl;

class LineStarts : public QObject {
    Q_OBJECT
public:
    // A step of the start that may still start lines: the end waits for its release().
    void hold();
    void release();
    // Every line, as it is made: a start of it that begins before the end is waited for.
    void watch(LineControl& line);
    // A line meant to serve that never started, named with why.
    void notServing(const QString& named);

signals:
    // Once: every step has run and every line's start has ended. The lines meant to serve that do
    // not, each named with why, in the order their starts ended.
    void finished(const QStringList& notServing);

private:
    void lineBegun(const QObject* line);
    void lineEnded(const QObject* line, const QString& refusal);
    void finishOnceDone();

    int m_holds = 0;
    // The lines whose first start has begun, and those of them whose start has not ended yet.
    QSet<const QObject*> m_begun;
    QSet<const QObject*> m_lines;
    QStringList m_notServing;
    bool m_finished = false;
};

} // namespace calvora
