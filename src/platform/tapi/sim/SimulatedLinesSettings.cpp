#include "platform/tapi/sim/SimulatedLinesSettings.h"

#include "platform/settings/Settings.h"

namespace calvora::tapi {

namespace {

const QString kSection = QStringLiteral("simulatedlines");

bool YesNo(const QString& text) {
    // Only "yes" in any case or "1", after trimming blanks, counts as true; "true", "on" or "2"
    // read as false.
    return text.trimmed().compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0 || text.trimmed() == "1";
}

} // namespace

SimulatedLineSettings SimulatedLineSettings::read(int index) {
    const QString n = QString::number(index);
    SimulatedLineSettings s;
    s.name = GetAppSetting(kSection, "name" + n, "Simulated Modem " + n);
    s.number = GetAppSetting(kSection, "number" + n, QString::number(200 + index));
    s.provider = GetAppSetting(kSection, "provider" + n, QStringLiteral("unimdm.tsp"));
    s.voice = YesNo(GetAppSetting(kSection, "voice" + n, QStringLiteral("yes")));
    s.fax = YesNo(GetAppSetting(kSection, "fax" + n, QStringLiteral("yes")));
    s.speakerphone = YesNo(GetAppSetting(kSection, "speakerphone" + n, QStringLiteral("no")));
    return s;
}

SimulatedLinesSettings SimulatedLinesSettings::read() {
    SimulatedLinesSettings s;
    // A value that is not a number converts to 0 and gives no lines; "50" gives 32 lines and "-2"
    // gives none.
    const int count =
        qBound(0, GetAppSetting(kSection, QStringLiteral("count"), QStringLiteral("4")).toInt(), 32);
    for (int i = 1; i <= count; ++i)
        s.lines.append(SimulatedLineSettings::read(i));
    return s;
}

} // namespace calvora::tapi
