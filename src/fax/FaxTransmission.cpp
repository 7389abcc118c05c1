#include "fax/FaxTransmission.h"

#include "base/Text.h"
#include "core/FaxSettings.h"

namespace calvora {

using namespace faxengine;

QString FaxDialString(const FaxJob& job, const QString& outsideLine, const QString& callingCard) {
    QString prefix = Trim(outsideLine);
    if (!prefix.isEmpty())
        prefix += u',';
    if (job.useCallingCard)
        prefix = Trim(prefix + callingCard) + u',';
    return WithoutControlCharacters(prefix + Trim(job.tofax));
}

QString CoverPageFile(const QString& coverpage) {
    const QString kind = Trim(coverpage).toLower();
    if (kind == QLatin1String("confidential!"))
        return QStringLiteral("kx1.cpe");
    if (kind == QLatin1String("for your information"))
        return QStringLiteral("kx2.cpe");
    if (kind == QLatin1String("urgent!"))
        return QStringLiteral("kx3.cpe");
    return QString();
}

QString WithSpeakerCodes(const QString& init, const QString& mode, const QString& volume) {
    static const QHash<QString, QString> modes = {{"0", "M0"}, {"1", "M2"}, {"2", "M1"}};
    static const QHash<QString, QString> volumes = {{"0", "L1"}, {"1", "L2"}, {"2", "L3"}};
    return init + modes.value(mode) + volumes.value(volume);
}

void FaxStartSending(FaxEngine& engine, const FaxJob& job, const PortRecord& device, const QString& faxFolder,
                     uint32_t modemHandle) {
    engine.put(ProtocolVersion, 1);
    engine.put(ModemResetString, device.FaxResetString);
    engine.put(ModemInitString, device.FaxInitString);
    engine.put(FaxFolder, faxFolder);
    engine.put(faxengine::CoverPageFile, calvora::CoverPageFile(job.coverpage));
    engine.put(FineResolution, job.resolution == QLatin1String("fine") ? 1 : 0);
    // The job's texts go as stored, with their appended blank.
    engine.put(SenderName, job.fromname);
    engine.put(SenderCompany, job.fromcompany);
    engine.put(SenderFax, job.fromfax);
    engine.put(SenderPhone, job.fromphone);
    engine.put(RecipientName, job.toname);
    engine.put(RecipientCompany, job.tocompany);
    engine.put(Subject, job.subject);
    engine.put(Comments, job.comments);
    const FaxSettings settings = FaxSettings::read();
    engine.put(LocalStationId, settings.localId);
    engine.put(PageHeaderFormat, kFaxHeaderFormat);
    QString pages = Trim(job.attachments);
    if (pages.endsWith(u'+'))
        pages.chop(1);
    engine.put(PageFiles, pages);
    engine.put(DialString, FaxDialString(job, settings.outsideLine, settings.callingCard));
    // The codes go to the engine's copy only: they never pile up in the device's own string.
    engine.put(ModemInitString,
               WithSpeakerCodes(device.FaxInitString, settings.speakerMode, settings.speakerVolume));
    engine.put(ModemHandle, modemHandle);
    engine.invoke(StartSendingMethod);
}

} // namespace calvora
