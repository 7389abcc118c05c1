#include "network/LoginTurns.h"

#include <QList>
#include <algorithm>

namespace calvora {

namespace {
constexpr int kMaxPenaltyMs = 60 * 1000;
} // namespace

int LoginTurns::DelayMs(int failures) {
    return failures <= 0 ? 0 : std::min(kMaxPenaltyMs, 1000 << std::min(failures - 1, 16));
}

LoginTurns::Turn LoginTurns::take(const QString& address, qint64 nowMs) {
    if (!m_peers.contains(address))
        forgetOldest(nowMs);
    Peer& peer = m_peers[address];
    // Failures long past are forgiven.
    if (peer.nextLoginMs + MemoryMs < nowMs)
        peer = Peer();
    // Turns kept by logins that have not had them yet never put a login further off than the
    // address's own penalty.
    const int delay = DelayMs(peer.failures + 1);
    const qint64 turn = std::min(std::max(nowMs, peer.nextLoginMs), nowMs + delay);
    peer.nextLoginMs = turn + delay;
    return {turn, delay};
}

void LoginTurns::giveBack(const QString& address, const Turn& turn, qint64 nowMs) {
    const auto peer = m_peers.find(address);
    if (peer != m_peers.end())
        peer->nextLoginMs = std::max(nowMs, peer->nextLoginMs - turn.reservedMs);
}

void LoginTurns::failed(const QString& address, qint64 nowMs) {
    // A flood of addresses may have pushed this one out while its login was checked.
    if (!m_peers.contains(address)) {
        forgetOldest(nowMs);
        m_peers[address].nextLoginMs = nowMs + DelayMs(1);
    }
    ++m_peers[address].failures;
}

void LoginTurns::succeeded(const QString& address) {
    m_peers.remove(address);
}

void LoginTurns::forgetOldest(qint64 nowMs) {
    if (m_peers.size() < MaxAddresses)
        return;
    m_peers.removeIf(
        [nowMs](QHash<QString, Peer>::iterator peer) { return peer.value().nextLoginMs + MemoryMs < nowMs; });
    if (m_peers.size() < MaxAddresses)
        return;
    // Down to seven eighths of the limit, so that the turns are not sorted at every new address.
    QList<qint64> turns;
    turns.reserve(m_peers.size());
    for (const Peer& peer : std::as_const(m_peers))
        turns.append(peer.nextLoginMs);
    const qsizetype dropped = m_peers.size() - MaxAddresses * 7 / 8;
    std::nth_element(turns.begin(), turns.begin() + (dropped - 1), turns.end());
    const qint64 last = turns.at(dropped - 1);
    m_peers.removeIf(
        [last](QHash<QString, Peer>::iterator peer) { return peer.value().nextLoginMs <= last; });
}

} // namespace calvora
