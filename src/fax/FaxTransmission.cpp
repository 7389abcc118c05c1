#include "fax/FaxTransmission.h"

#include "base/DialKeys.h"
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
    // The number is dialled as its dial characters alone, whoever queued it: nothing else in it can
    // reach the modem as a command of its own.
    return WithoutControlCharacters(prefix) + DialKeysOf(job.tofax);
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

FaxSendRequest FaxRequestOf(const FaxJob& job, const PortRecord& device, const QString& faxFolder,
                            uint32_t modemHandle) {
    const FaxSettings settings = FaxSettings::read();
    FaxSendRequest request;
    request.call.modemHandle = modemHandle;
    request.call.modemResetString = device.FaxResetString;
    // The codes go to the engine's copy only: they never pile up in the device's own string.
    request.call.modemInitString =
        WithSpeakerCodes(device.FaxInitString, settings.speakerMode, settings.speakerVolume);
    request.call.faxFolder = faxFolder;
    request.call.localStationId = settings.localId;
    request.dialString = FaxDialString(job, settings.outsideLine, settings.callingCard);
    request.coverPageFile = calvora::CoverPageFile(job.coverpage);
    for (const QString& page : Trim(job.attachments).split(u'+', Qt::SkipEmptyParts))
        request.pageFiles.append(page);
    request.fine = job.resolution == QLatin1String("fine");
    request.pageHeaderFormat = kFaxHeaderFormat;
    // The job's texts go as stored, with their appended blank.
    CoverPageData& cover = request.cover;
    cover.FromName = job.fromname;
    cover.FromCompany = job.fromcompany;
    cover.FromFax = job.fromfax;
    cover.FromPhone = job.fromphone;
    cover.ToName = job.toname;
    cover.ToCompany = job.tocompany;
    cover.Subject = job.subject;
    cover.Comments = job.comments;
    return request;
}

void FaxStartSending(FaxEngine& engine, const FaxJob& job, const PortRecord& device, const QString& faxFolder,
                     uint32_t modemHandle) {
    engine.StartSending(FaxRequestOf(job, device, faxFolder, modemHandle));
}

} // namespace calvora
