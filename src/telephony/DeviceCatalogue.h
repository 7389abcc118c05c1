#pragma once
// The program-wide list of telephony devices, built once at start-up. Position 1 is the pseudo
// device "Use No Tapi Device"; the device of address k sits at position k + 1.
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

namespace calvora {

struct PortRecord {
    QString AddressName;
    QString ServiceProvider;
    QString Port;
    int16_t AddressIndex = 0;
    int16_t HasFax = 0;
    int16_t HasVoice = 0;
    int32_t LineStatus = 0;
    int16_t Speakerphone = 0;
    int16_t DeviceAccepted = 0;
    QString DriverVersion;
    QString Manufacturer;
    QString FaxInitString;
    QString FaxResetString;
    QString Comment;
    int32_t DtmfDigitLength = 0;
    int32_t PauseTime = 0;
    int32_t InterDigitDelay = 0;
    int16_t FullDuplex = 0;
};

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
    static constexpr const char* NoDeviceName = "Use No Tapi Device";

    // Builds the catalogue from the addresses in their order; tells the listeners when done.
    void EnumerateTapiDevices(const QList<AddressDescription>& addresses);
    // Position is 1-based as everywhere in the system; out of range gives nullptr.
    const PortRecord* at(int position) const;
    PortRecord* at(int position);
    int size() const { return int(m_ports.size()); }
    const QList<PortRecord>& ports() const { return m_ports; }
    // The entry with this address name, or nullptr.
    const PortRecord* byName(const QString& addressName) const;
    void clear();

signals:
    // The status window and the dialer fill their device lists.
    void portsAdded();

private:
    PortRecord describe(const AddressDescription& address, int index) const;
    QList<PortRecord> m_ports;
};

inline const QList<PortRecord>& PortList() {
    return DeviceCatalogue::instance().ports();
}

} // namespace calvora
