#pragma once
// Failed logins by peer address, and when the next login from each may be answered. Logins from
// one address take turns; each turn after a failed one comes later, however the workstation
// reconnects. An address is forgotten a quarter of an hour after its last turn, and beyond
// `MaxAddresses` the addresses whose turns lie furthest back go first, so that a flood of new
// addresses takes no more memory than that.
#include <QHash>
#include <QString>

namespace calvora {

class LoginTurns {
public:
    static constexpr int MaxAddresses = 4096;
    static constexpr qint64 MemoryMs = 15 * 60 * 1000;

    // The wait before the next login from an address after `failures` failed ones.
    static int DelayMs(int failures);

    struct Turn {
        qint64 atMs = 0;
        // The wait this login added to its address's next turn.
        int reservedMs = 0;
    };
    // The turn of a login from `address` that arrives now; the turn after it is kept as if this
    // one failed.
    Turn take(const QString& address, qint64 nowMs);
    // A login that went before its check was no guess: the address gets its turn back.
    void giveBack(const QString& address, const Turn& turn, qint64 nowMs);
    void failed(const QString& address, qint64 nowMs);
    void succeeded(const QString& address);
    // How many addresses are remembered.
    int size() const { return int(m_peers.size()); }

private:
    struct Peer {
        int failures = 0;
        qint64 nextLoginMs = 0;
    };
    // Makes room for one more address.
    void forgetOldest(qint64 nowMs);

    QHash<QString, Peer> m_peers;
};

} // namespace calvora
