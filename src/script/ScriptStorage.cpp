// Loading and saving a script document and its answer schedule.
#include "base/ProgramFolder.h"
#include "script/ScriptDocument.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/RegularFile.h"
#include "core/GeneralSettings.h"
#include "core/MessageBox.h"

#include <QDir>
#include <QFile>

namespace calvora {

namespace {

const QString kScriptFilter = QStringLiteral("Script files (*.cfe)");

// Opens `path` read-only as a regular file and passes the open device to `decode`. On either
// failure it writes a message with the file-system form of the path and the reason into `*error`.
// The file closes when `file` leaves scope.
bool readFile(const QString& path, const std::function<bool(QIODevice&, QString*)>& decode, QString* error) {
    QFile file;
    if (QString why; !OpenRegularFile(file, ToFsPath(path), QIODevice::ReadOnly, &why)) {
        *error = QStringLiteral("The file %1 cannot be opened: %2").arg(ToFsPath(path), why);
        return false;
    }
    QString reason;
    if (!decode(file, &reason)) {
        *error = QStringLiteral("The file %1 cannot be read: %2").arg(ToFsPath(path), reason);
        return false;
    }
    return true;
}

} // namespace

QString ScriptName(const QString& scriptPath, const QString& caption) {
    return scriptPath.isEmpty() ? caption.section(QStringLiteral(" on "), 0, 0) : FileNameOfPath(scriptPath);
}

// A port carrying the given name wins. Otherwise, with two or more ports, the configured default
// is taken if a port of that name can do fax or voice, else the first port. With one port and no
// match, `name` stays empty and nullopt results unless a port has an empty name.
std::optional<PortRecord> LineDeviceFor(const QString& deviceName, const PortList& ports) {
    QString name;
    bool known = false;
    for (const PortRecord& p : ports)
        known = known || p.AddressName == deviceName;
    if (!deviceName.isEmpty() && known) {
        name = deviceName;
    } else if (ports.size() > 1) {
        name = ports.first().AddressName;
        const QString wanted = GeneralSettings::read().defaultDevice.value_or(ports.first().AddressName);
        for (const PortRecord& p : ports) {
            if (!wanted.isEmpty() && p.AddressName == wanted && (p.HasFax || p.HasVoice)) {
                name = wanted;
                break;
            }
        }
    }
    for (const PortRecord& p : ports)
        if (p.AddressName == name)
            return p;
    return std::nullopt;
}

bool ScriptDocument::LoadScript(const QString& scriptFile, const QString& deviceIndex, bool sample,
                                const PortList& ports) {
    m_lastError.clear();
    QString path = scriptFile;
    // An empty `scriptFile` prompts the user. `sample` starts in the samples subfolder, created
    // first so the dialog can open there. Cancelling returns false and leaves no error.
    if (path.isEmpty()) {
        QString folder = m_context.folders.scripts();
        if (sample) {
            folder += QStringLiteral("samples/");
            MakeFolders(folder);
        }
        path = Prompts().openFile({Chooser::Program, QStringLiteral("Open a Script File"), folder,
                                   kScriptFilter, QStringLiteral("cfe")});
        if (path.isEmpty())
            return false;
    }
    // A missing file also clears ScriptPath, so the document no longer names a file.
    if (!FileExistsB(path)) {
        MsgBox(NoFileText(path, QStringLiteral("File does not exist")));
        ScriptPath.clear();
        return false;
    }
    // Everything is read and checked before the document changes, so a damaged file leaves it as
    // it was.
    ScriptFileContent content;
    QList<AnswerScheduleEntry> schedule;
    QString reason;
    if (!readFile(
            path, [&](QIODevice& in, QString* why) { return DecodeScriptFile(in, content, why); },
            &m_lastError))
        return false;
    // A script without a schedule file loads with an empty schedule. A schedule that exists but
    // cannot be read refuses the whole load.
    const QString schedulePath = SchedulePathFor(path);
    if (FileExistsB(schedulePath) &&
        !readFile(
            schedulePath, [&](QIODevice& in, QString* why) { return DecodeSchedule(in, schedule, why); },
            &m_lastError))
        return false;
    // NextActionId is restored if Adopt fails, so a refused file leaves the id counter as it was.
    const int32_t nextBefore = NextActionId;
    if (!Adopt(std::move(content), &reason)) {
        NextActionId = nextBefore;
        m_lastError = QStringLiteral("The file %1 cannot be read: %2").arg(ToFsPath(path), reason);
        return false;
    }
    AnswerSchedule = schedule;
    ScriptPath = path;

    // An unknown device keeps the current LineDevice, and the caption names that one.
    if (const std::optional<PortRecord> device = LineDeviceFor(deviceIndex, ports))
        LineDevice = *device;
    Caption = FileNameOfPath(ScriptPath) + QStringLiteral(" on ") + LineDevice.AddressName;
    return true;
}

// Both files are encoded before either is written, so an encoding failure writes nothing. If the
// schedule write fails, the new script is already on disk.
bool ScriptDocument::WriteScriptFiles(QString* error) {
    const std::optional<QByteArray> script = EncodeScriptFile(FileContent(), error);
    if (!script)
        return false;
    const std::optional<QByteArray> schedule = EncodeSchedule(AnswerSchedule, error);
    if (!schedule)
        return false;
    QString reason;
    if (!WriteChosenFileAtomically(ToFsPath(ScriptPath), *script, &reason)) {
        *error = QStringLiteral("The script cannot be saved as %1: %2").arg(ToFsPath(ScriptPath), reason);
        return false;
    }
    const QString schedulePath = SchedulePathFor(ScriptPath);
    // An empty schedule is stored as no file. Any older one is removed so a later load does not
    // pick up stale entries.
    if (AnswerSchedule.isEmpty()) {
        if (FileExistsB(schedulePath))
            QFile::remove(ToFsPath(schedulePath));
    } else if (!WriteFileAtomically(ToFsPath(schedulePath), *schedule, &reason)) {
        *error = QStringLiteral("The answer schedule cannot be saved as %1: %2")
                     .arg(ToFsPath(schedulePath), reason);
        return false;
    }
    return true;
}

// `showBox` of -1 forces the Save As prompt even when a path is known. The caption changes before
// writing, so it shows the new name even if the write fails.
bool ScriptDocument::SaveScript(int16_t showBox) {
    if (ScriptPath.isEmpty() || showBox == -1) {
        const QString path =
            Prompts().saveFile({Chooser::Program, QStringLiteral("Save Script As"),
                                m_context.folders.scripts(), kScriptFilter, QStringLiteral("cfe")});
        if (path.isEmpty())
            return false;
        ScriptPath = path;
    }
    Caption = FileNameOfPath(ScriptPath) + QStringLiteral(" on ") + LineDevice.AddressName;
    QString error;
    if (!WriteScriptFiles(&error)) {
        m_lastError = error;
        MsgBox(error, Buttons::Ok, Icon::Exclamation);
        return false;
    }
    emit scriptSaved(ScriptPath, LineDevice.AddressIndex);
    return true;
}

} // namespace calvora
