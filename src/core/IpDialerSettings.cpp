#include "core/IpDialerSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using S = IpDialerSettings;

int ToInt(const QString& stored) {
    return stored.toInt();
}

// The one key sets both the video's floating and the set-up's box.
SettingsField<S> FloatingWindowsField() {
    SettingsField<S> f = SwitchField("floatingwindows", &S::floatingWindows, IsNotZero);
    f.read = [](S& r, const QString& stored) {
        r.floatingWindows = IsNotZero(stored);
        r.floatingWindowsBox = IsOne(stored);
    };
    return f;
}

const SettingsTable<S> kTable(
    QStringLiteral("ipdialer"),
    {TextField("fenmarkid", &S::directoryId), TextField("fenmarkpassword", &S::password),
     TextField("fenmarksalutation", &S::salutation), TextField("fenmarkfirstname", &S::firstName),
     TextField("fenmarklastname", &S::lastName), NumberField("camerarefresh", &S::cameraRefresh, ToInt),
     NumberField("picturequality", &S::pictureQuality, ToInt),
     SwitchField("hasfixedipaddress", &S::hasFixedIpAddress, IsOne),
     TextField("fixedipaddress", &S::fixedIpAddress), TextField("connectiontype", &S::connectionType),
     TextField("lastlocalip", &S::lastLocalIp), TextField("ringfile", &S::ringFile),
     SwitchField("usecamera", &S::useCamera, IsOne), FloatingWindowsField(),
     SwitchField("showchat", &S::showChat, IsOne), SwitchField("showsetup", &S::setupShown, IsNotZero),
     SwitchField("enableechocancellation", &S::echoCancellation, IsNotZero),
     SwitchField("dontshowfirewall", &S::dontShowFirewall, IsOne),
     TextField("directoryserver", &S::directoryServer)});

} // namespace

IpDialerSettings IpDialerSettings::read() {
    return kTable.read();
}

void IpDialerSettings::save(std::initializer_list<Member> fields) const {
    kTable.save(*this, fields);
}

} // namespace calvora
