/*
 * Keeps a flat list of registrations, each numbered from a counter that starts at 1 and rises on
 * every add. Sessions are held by QPointer, which turns null when the session is destroyed.
 * removeSession drops those registrations along with the named session's, and of() skips them.
 */
#include "platform/tapi/CallRegistrations.h"

#include "platform/tapi/Tapi.h"

namespace calvora::tapi {

int32_t CallRegistrations::add(Registration registration) {
    registration.cookie = m_nextCookie++;
    m_registrations.append(registration);
    return registration.cookie;
}

bool CallRegistrations::remove(const Tapi* session, int32_t cookie) {
    for (int i = 0; i < m_registrations.size(); ++i) {
        // A cookie counts only together with the session that holds it.
        if (m_registrations[i].cookie == cookie && m_registrations[i].session == session) {
            m_registrations.removeAt(i);
            return true;
        }
    }
    return false;
}

void CallRegistrations::removeSession(const Tapi* session) {
    m_registrations.removeIf(
        [session](const Registration& r) { return r.session == session || r.session.isNull(); });
}

QList<CallRegistrations::Registration> CallRegistrations::of(int line) const {
    QList<Registration> result;
    for (const Registration& r : m_registrations)
        if (r.line == line && r.session && r.session->isInitialized())
            result.append(r);
    return result;
}

} // namespace calvora::tapi
