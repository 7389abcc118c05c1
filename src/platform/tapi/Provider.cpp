/*
 * Keeps a stack of provider installations through one global pointer: each installation remembers
 * the one it replaced and puts it back when destroyed, and both lookups answer from the newest
 * one, stopping the program when none exists.
 */
#include "platform/tapi/Provider.h"

#include "platform/tapi/Tapi2State.h"

namespace calvora::tapi {

namespace {
ProviderInstallation* g_installation = nullptr;

ProviderInstallation& Current() {
    if (!g_installation)
        qFatal("No line provider is installed.");
    return *g_installation;
}
} // namespace

ProviderInstallation::ProviderInstallation(Provider& provider)
    : m_tapi2(std::make_unique<Tapi2State>()), m_previous(g_installation), m_provider(provider) {
    g_installation = this;
}

ProviderInstallation::~ProviderInstallation() {
    // Installations end in the reverse order of their start.
    Q_ASSERT(g_installation == this);
    g_installation = m_previous;
}

Provider& InstalledProvider() {
    return Current().m_provider;
}

Tapi2State& InstalledTapi2State() {
    return *Current().m_tapi2;
}

} // namespace calvora::tapi
