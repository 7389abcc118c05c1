#pragma once
// Section "ipdialer": the IP phone's own identity, directory registration, video and dialer
// window options. The IP phone set-up writes most of it; the directory registration writes the
// address, the dialer window the chat and first-use flags, the firewall advice its own box.
#include "core/SettingsRecord.h"

#include <QString>

namespace calvora {

struct IpDialerSettings : SettingsRecord<IpDialerSettings> {
    QString directoryId;      // "fenmarkid"
    QString password;         // "fenmarkpassword", kept as typed: it is replayed to the directory
    QString salutation;       // "fenmarksalutation"
    QString firstName;        // "fenmarkfirstname"
    QString lastName;         // "fenmarklastname"
    int cameraRefresh{};      // "camerarefresh", the slider position 1 to 5
    int pictureQuality{};     // "picturequality", the slider position 1 to 5
    bool hasFixedIpAddress{}; // "hasfixedipaddress": "1" uses the typed address
    QString fixedIpAddress;   // "fixedipaddress"
    QString connectionType;   // "connectiontype"
    QString lastLocalIp;      // "lastlocalip": the address last registered with the directory
    QString ringFile;         // "ringfile", under the user prompts
    bool useCamera{};         // "usecamera": on only when exactly "1"
    bool floatingWindows{};   // "floatingwindows": the video floats unless "0"
    // The set-up's "Use Floating windows" box has always been ticked only by exactly "1"; a
    // hand-written other value floats the video with the box clear. Not saved: the box sets
    // `floatingWindows`.
    bool floatingWindowsBox{};
    bool showChat{};         // "showchat": "1" opens the dialer with its chat shown
    bool setupShown{};       // "showsetup": anything but "0" once the first-use prompt was shown
    bool echoCancellation{}; // "enableechocancellation": on unless "0"; written by hand only
    bool dontShowFirewall{}; // "dontshowfirewall": "1" hides the firewall advice
    // "directoryserver": the directory to register with; set by hand only (a private directory)
    // and never written, so that the built-in one is not frozen into the file.
    QString directoryServer;
};

template <> struct SettingsRows<IpDialerSettings> {
    using S = IpDialerSettings;
    static int ToInt(const QString& stored) { return stored.toInt(); }
    // The one key sets both the video's floating and the set-up's box.
    static void ReadFloatingWindows(S& r, const QString& stored) {
        r.floatingWindows = IsNotZero(stored);
        r.floatingWindowsBox = IsOne(stored);
    }
    static constexpr auto table = MakeSettingsTable<S>(
        "ipdialer",
        {TextField("fenmarkid", &S::directoryId), TextField("fenmarkpassword", &S::password),
         TextField("fenmarksalutation", &S::salutation), TextField("fenmarkfirstname", &S::firstName),
         TextField("fenmarklastname", &S::lastName),
         NumberField("camerarefresh", &S::cameraRefresh, ToInt).byDefault("3"),
         NumberField("picturequality", &S::pictureQuality, ToInt).byDefault("3"),
         SwitchField("hasfixedipaddress", &S::hasFixedIpAddress, IsOne),
         TextField("fixedipaddress", &S::fixedIpAddress),
         TextField("connectiontype", &S::connectionType).byDefault("Dialup Adapter"),
         TextField("lastlocalip", &S::lastLocalIp),
         TextField("ringfile", &S::ringFile).byDefault("default\\ring.wav"),
         SwitchField("usecamera", &S::useCamera, IsOne).byDefault("1"),
         SwitchField("floatingwindows", &S::floatingWindows, IsNotZero).readingAs(ReadFloatingWindows),
         SwitchField("showchat", &S::showChat, IsOne), SwitchField("showsetup", &S::setupShown, IsNotZero),
         SwitchField("enableechocancellation", &S::echoCancellation, IsNotZero),
         SwitchField("dontshowfirewall", &S::dontShowFirewall, IsOne),
         TextField("directoryserver", &S::directoryServer).byDefault("http://directory.calvora.example")});
};

} // namespace calvora
