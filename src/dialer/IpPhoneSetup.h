#pragma once
// The IP phone set-up as values: read from section "ipdialer" (and "general" for screening),
// checked and saved by OK, registering with the directory when the ID or password changed.
#include "core/IpDialerSettings.h"
#include "dialer/DialerGeneralSettings.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

class DirectoryService;

// One value of the set-up: the window's control that shows it, and the field that holds it.
template <class Record> struct IpPhoneSetupRow {
    const char* control;
    SavedField<Record> field;
};

// The set-up's values, each once: the window shows and reads its controls by these rows, and OK
// saves their fields.
inline constexpr IpPhoneSetupRow<IpDialerSettings> kIpDialerRows[] = {
    {"FenmarkID", &IpDialerSettings::directoryId},
    {"FenMarkPassword", &IpDialerSettings::password},
    {"FenMarkSalutation", &IpDialerSettings::salutation},
    {"FenMarkFirstName", &IpDialerSettings::firstName},
    {"FenMarkLastName", &IpDialerSettings::lastName},
    {"RefreshSlider", &IpDialerSettings::cameraRefresh},
    {"BitRateSlider", &IpDialerSettings::pictureQuality},
    {"HasFixedIPAddress", &IpDialerSettings::hasFixedIpAddress},
    // Saved only while the address is fixed.
    {"IPBox", &IpDialerSettings::fixedIpAddress},
    {"ConnectionType", &IpDialerSettings::connectionType},
    {"RingLabel", &IpDialerSettings::ringFile},
    {"UseCamera", &IpDialerSettings::useCamera},
    {"FloatingWindows", &IpDialerSettings::floatingWindows},
};
inline constexpr IpPhoneSetupRow<DialerGeneralSettings> kDialerGeneralRows[] = {
    {"ScreenCalls", &DialerGeneralSettings::screenCalls},
};

// The values as the window shows them; Load gives each its stored value or its key's default.
struct IpPhoneSetup {
    // Section "ipdialer" as shown: `fixedIpAddress` is the address in the box, the one found or
    // last registered while it is not fixed; `floatingWindows` is the box's tick.
    IpDialerSettings ipDialer;
    DialerGeneralSettings general;

    static IpPhoneSetup Load();
    // The connection list: "Dialup Adapter", then the network connections of this computer.
    static QStringList ConnectionTypes();

    enum class Field { None, DirectoryId, Password };
    struct Refusal {
        QString message;
        Field focus = Field::None;
    };
    // Checks the values (trimming ID and password), registers a changed identity and saves them
    // in one write; a refusal leaves the settings as they were.
    std::optional<Refusal> Confirm(DirectoryService& directory);
};

} // namespace calvora
