#pragma once
// The end of the program's start, told once every step of it has run and the start of every line
// meant to serve (an auto-run row, an edition's own script) has ended, serving or refused. Nothing
// is timed: each step and each line says when it is done.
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
    // A line about to start that is meant to serve: the end waits for its start to end.
    void expect(LineControl& line);
    // A line meant to serve that never started, named with why.
    void notServing(const QString& named);

signals:
    // Once: every step has run and every line's start has ended. The lines meant to serve that do
    // not, each named with why, in the order their starts ended.
    void finished(const QStringList& notServing);

private:
    void lineEnded(const QObject* line, const QString& refusal);
    void finishOnceDone();

    int m_holds = 0;
    QSet<const QObject*> m_lines;
    QStringList m_notServing;
    bool m_finished = false;
};

} // namespace calvora
