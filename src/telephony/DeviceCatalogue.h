#pragma once
// The program-wide list of telephony devices, built once at start-up. Position 1 is the pseudo
// device "Use No Tapi Device"; the device of address k sits at position k + 1.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "line/PortRecord.h"
#include "telephony/ModemDriverList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace calvora {

// What the catalogue learns of one telephony address.
struct AddressDescription {
    QString name;
    QString serviceProvider;
    // Address types the address supports; 0 fails the capability test.
    quint32 addressTypes = 0;
    bool hasTerminalSupport = false;
    bool hasLegacyWaveSupport = false;
    enum class Duplex { Supported, NotSupported, Unknown } duplex = Duplex::NotSupported;
};

class DeviceCatalogue : public QObject {
    Q_OBJECT
public:
    static DeviceCatalogue& instance();

    // Builds the catalogue from the addresses in their order; tells the listeners when done.
    void EnumerateTapiDevices(const QList<AddressDescription>& addresses, const Edition& edition,
                              const ProgramFolders& folders);
    // Position is 1-based as everywhere in the system; out of range gives nullptr.
    const PortRecord* at(int position) const;
    PortRecord* at(int position);
    int size() const { return int(m_ports.size()); }
    const PortList& ports() const { return m_ports; }
    // The entry with this address name, or nullptr.
    const PortRecord* byName(const QString& addressName) const;
    // Back to the pseudo device alone, without telling the listeners.
    void reset();
    // The rejected drivers the last enumeration found that the user has not asked to skip.
    const QList<ModemDriverNotice>& driverNotices() const { return m_driverNotices; }

signals:
    // The status window and the dialer fill their device lists.
    void portsAdded();

private:
    PortRecord describe(const AddressDescription& address, int index, const Edition& edition,
                        const ProgramFolders& folders);
    PortList m_ports;
    QList<ModemDriverNotice> m_driverNotices;
};

} // namespace calvora
