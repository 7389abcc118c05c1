#pragma once
// The sessions registered for the calls of a provider's lines: whom a provider tells of a new call
// or a ring, and whether one of them owns the call.
#include <QList>
#include <QPointer>
#include <cstdint>

namespace calvora::tapi {

class Tapi;

class CallRegistrations {
public:
    struct Registration {
        QPointer<Tapi> session;
        int line = 0;
        bool owner = false;
        bool monitor = false;
        int32_t mediaTypes = 0;
        int32_t cookie = 0;
    };

    // Numbers the registration (its cookie) and returns the number.
    int32_t add(Registration registration);
    // False when the session holds no registration with that cookie.
    bool remove(const Tapi* session, int32_t cookie);
    // Drops the registrations of the session and of sessions that are gone.
    void removeSession(const Tapi* session);
    // The registrations of initialised sessions on a line.
    QList<Registration> of(int line) const;

private:
    QList<Registration> m_registrations;
    int32_t m_nextCookie = 1;
};

} // namespace calvora::tapi
