/*
 * Reads each fax option from the "fax" section of the application settings when it is called, and
 * returns the fallback given for its key when the key is unset.
 */
#include "fax/FaxSettings.h"

#include "platform/settings/Settings.h"

namespace calvora::FaxSettings {

namespace {
QString fax(const char* key, const char* fallback) {
    return GetAppSetting(QStringLiteral("fax"), QLatin1String(key), QLatin1String(fallback));
}
} // namespace

QString localId() {
    return fax("localid", " ");
}
QString outsideLine() {
    return fax("outsideline", " ");
}
QString callingCard() {
    return fax("callingcard", " ");
}
QString speakerMode() {
    return fax("speakermode", "0");
}
QString speakerVolume() {
    return fax("speakervolume", "0");
}
// True only for the stored text "1"; any other value, or an unset key, gives false.
bool autoPrint() {
    return fax("enableautoprint", "0") == QLatin1String("1");
}
QString defaultPrinter() {
    return fax("defaultprinter", "");
}

} // namespace calvora::FaxSettings
