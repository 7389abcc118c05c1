/*
 * Builds the program-wide device list from telephony address descriptions, with a pseudo device
 * always first and then one record per address. describe checks the service provider and the
 * address types. Then, by provider and edition code, it sets the voice, fax, duplex and
 * speakerphone flags, and for modems it also fills in the port, the driver and the fax strings.
 * Rejected modem drivers are kept as notices. Listeners learn of a new list through portsAdded,
 * while reset shrinks the list silently.
 */
#include "telephony/DeviceCatalogue.h"

#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/GeneralSettings.h"
#include "core/ReceiveFaxCommands.h"
#include "telephony/DeviceFaxStrings.h"
#include "telephony/ModemDriverList.h"
#include "telephony/ModemRegistry.h"
#include "voicemail/SystemSettings.h"

namespace calvora {

namespace {

PortRecord pseudoDevice() {
    PortRecord r;
    r.AddressName = QString::fromLatin1(kNoDeviceName);
    return r;
}

// A rejected record keeps its name, index and provider but loses every capability and is not
// accepted.
void reject(PortRecord& r, const QString& comment) {
    r.Comment = comment;
    r.HasFax = r.HasVoice = r.DeviceAccepted = r.Speakerphone = false;
}

// The stored text is read as a number and rounded with RoundHalfEven, then raised to the minimum:
// a stored 20 with a minimum of 40 gives 40.
int32_t dialogicTiming(const QString& stored, int32_t minimum) {
    return std::max(int32_t(RoundHalfEven(Val(stored))), minimum);
}

// The IP phone and its dialer script read the device back from the settings.
void saveDialerDevice(const QString& device) {
    SaveField<&GeneralSettings::divazuravizDevice>(device, Refused::KeptForThisRun);
}

const QString kNoCalls = QStringLiteral("Does not support answering/dialing phone calls");
const QString kNoVoiceCalls = QStringLiteral("Does not support answering of voice calls");
const QString kNotSupported = QStringLiteral("Device not supported.");

} // namespace

DeviceCatalogue& DeviceCatalogue::instance() {
    static DeviceCatalogue catalogue;
    return catalogue;
}

void DeviceCatalogue::reset() {
    m_ports = {pseudoDevice()};
    m_driverNotices.clear();
}

// Position 1 maps to m_ports[0]; 0, negatives and anything past size() give nullptr, so with 3
// entries at(3) is the last and at(4) is nullptr.
const PortRecord* DeviceCatalogue::at(int position) const {
    return position >= 1 && position <= m_ports.size() ? &m_ports[position - 1] : nullptr;
}

PortRecord* DeviceCatalogue::at(int position) {
    return position >= 1 && position <= m_ports.size() ? &m_ports[position - 1] : nullptr;
}

// A linear scan with case-sensitive comparison; among duplicate names the first wins.
const PortRecord* DeviceCatalogue::byName(const QString& addressName) const {
    for (const PortRecord& r : m_ports)
        if (r.AddressName == addressName)
            return &r;
    return nullptr;
}

PortRecord DeviceCatalogue::describe(const AddressDescription& address, int index, const Edition& e,
                                     const ProgramFolders& folders) {
    const int edition = e.code();
    PortRecord r;
    r.AddressName = address.name;
    r.AddressIndex = int16_t(index);
    // Lowercased once so every comparison below also matches names such as "UNIMDM.TSP"; the trace
    // shows the name as given.
    r.ServiceProvider = address.serviceProvider.toLower();
    Trace(QStringLiteral("portlist"), QStringLiteral("addressname = ") + r.AddressName);
    Trace(QStringLiteral("portlist"), QStringLiteral("index = ") + QString::number(index));
    Trace(QStringLiteral("portlist"), QStringLiteral("TSP = ") + address.serviceProvider);

    const QString& tsp = r.ServiceProvider;
    const bool knownProvider = tsp == QLatin1String("unimdm.tsp") || tsp == QLatin1String("avmtapi.tsp") ||
                               tsp == QLatin1String("sctsp32.tsp") || tsp == QLatin1String("d41mt.tsp") ||
                               tsp == QLatin1String("h323.tsp");
    if (!knownProvider) {
        reject(r, QStringLiteral("Device not supported by ") + e.ProductTitle);
        return r;
    }
    if (address.addressTypes == 0) {
        reject(r, kNoCalls);
        return r;
    }

    if (tsp == QLatin1String("unimdm.tsp")) {
        r.Port = ModemAttachedTo(r.AddressName);
        r.DriverVersion = ModemDriverVersion(r.AddressName);
        r.Manufacturer = ModemManufacturer(r.AddressName);
        std::optional<ModemDriverNotice> notice;
        // Any result other than -1 rejects the driver; a notice, when one comes back, is kept for
        // driverNotices().
        if (CheckModemBlacklist(folders, r.AddressName, r.Manufacturer, r.DriverVersion, &notice) != -1) {
            if (notice)
                m_driverNotices.append(*notice);
            reject(r, QStringLiteral("Driver not supported. Install updated driver."));
            return r;
        }
        // Under edition codes 2, 6, 7 and 10 a modem gets the comment but no voice, yet stays
        // accepted, and its fax still follows FaxEnabled below.
        if (edition == 2 || edition == 6 || edition == 7 || edition == 10) {
            r.Comment = kNotSupported;
        } else if (address.hasTerminalSupport) {
            r.HasVoice = true;
            // On modems full duplex needs the duplex reported as supported; unknown does not
            // count.
            if (address.hasLegacyWaveSupport && address.duplex == AddressDescription::Duplex::Supported)
                r.FullDuplex = true;
        }
        r.HasFax = e.FaxEnabled;
        // Any fax-capable modem switches the shared receive-fax commands on; nothing here switches
        // them off.
        if (r.HasFax)
            ReceiveFaxCommands::instance().setEnabled(true);
        r.Speakerphone = ModemHasSpeakerphone(r.AddressName);
        r.DeviceAccepted = true;
        const DeviceFaxStrings strings = DeviceFaxStrings::read(r.AddressName);
        r.FaxInitString = strings.init;
        r.FaxResetString = strings.reset;
        return r;
    }

    // Every provider other than the modem one needs terminal support, or the device is rejected.
    if (!address.hasTerminalSupport) {
        reject(r, kNoVoiceCalls);
        return r;
    }
    if (tsp == QLatin1String("avmtapi.tsp") || tsp == QLatin1String("sctsp32.tsp")) {
        if (edition == 10) {
            r.HasVoice = true;
            // Unlike the modem path, an unknown duplex counts as full duplex here.
            if (address.hasLegacyWaveSupport && address.duplex != AddressDescription::Duplex::NotSupported)
                r.FullDuplex = true;
        } else {
            r.Comment = kNotSupported;
        }
        r.Speakerphone = ModemHasSpeakerphone(r.AddressName);
    } else if (tsp == QLatin1String("d41mt.tsp")) {
        if (edition == 2)
            r.HasVoice = true;
        else
            r.Comment = kNotSupported;
        r.Speakerphone = ModemHasSpeakerphone(r.AddressName);
        r.DeviceAccepted = true;
        // The three timings come from the system settings, each held at least at its minimum.
        const SystemSettings timing = SystemSettings::read();
        r.DtmfDigitLength = dialogicTiming(timing.dtmfDigitLength, SystemSettings::kMinDtmfDigitLength);
        r.PauseTime = dialogicTiming(timing.pauseTime, SystemSettings::kMinPauseTime);
        r.InterDigitDelay = dialogicTiming(timing.interDigitDelay, SystemSettings::kMinInterDigitDelay);
    } else { // h323.tsp
        if (edition == 2 || edition == 4 || edition == 10 || edition == 11) {
            r.Comment = kNotSupported;
        } else {
            // Edition codes 6 and 7 also store this address as the dialer device setting.
            if (edition == 6 || edition == 7)
                saveDialerDevice(r.AddressName);
            r.HasVoice = true;
        }
        r.Speakerphone = true;
    }
    return r;
}

// Starts from scratch: the list and the notices are cleared and the pseudo device goes first.
// Address i gets index i + 1 at position i + 2, so the first address has index 1 at position 2.
// portsAdded is emitted only after every record is in.
void DeviceCatalogue::EnumerateTapiDevices(const QList<AddressDescription>& addresses, const Edition& edition,
                                           const ProgramFolders& folders) {
    m_ports.clear();
    m_driverNotices.clear();
    m_ports.append(pseudoDevice());
    for (int i = 0; i < addresses.size(); ++i)
        m_ports.append(describe(addresses[i], i + 1, edition, folders));
    emit portsAdded();
}

} // namespace calvora
