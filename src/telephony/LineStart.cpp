/*
 * Reports a line start's outcome exactly once: serving, an explicit refusal, or a default refusal
 * from the destructor if nothing was reported before.
 */
#include "telephony/LineStart.h"

#include <utility>

namespace calvora {

LineStart::~LineStart() {
    refused(QString());
}

void LineStart::refused(const QString& why) {
    end(why.isEmpty() ? QStringLiteral("its start stopped before the line served") : why);
}

void LineStart::end(const QString& refusal) {
    if (const auto tell = std::exchange(m_tell, nullptr))
        tell(refusal);
}

} // namespace calvora
