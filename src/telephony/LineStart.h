#pragma once
// One start of a line, from its first step to its end. The end is told once, serving or refused,
// whichever way the start leaves: a start let go without a word (an exception, a way out that
// names nothing) is told as refused all the same, and what is told after the end is not heard.
#include <QString>
#include <functional>

namespace calvora {

class LineStart {
public:
    // `tell` hears the end once: an empty refusal when the line serves.
    explicit LineStart(std::function<void(const QString& refusal)> tell) : m_tell(std::move(tell)) {}
    LineStart(const LineStart&) = delete;
    LineStart& operator=(const LineStart&) = delete;
    ~LineStart();

    void serves() { end(QString()); }
    // `why` says what stopped the start.
    void refused(const QString& why);

private:
    void end(const QString& refusal);

    std::function<void(const QString&)> m_tell;
};

} // namespace calvora
