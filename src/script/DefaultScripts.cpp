// The four builders of a fresh script document.
#include "script/ScriptDocument.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/RegularFile.h"
#include "core/AnswerPhoneSettings.h"
#include "core/FaxSettings.h"
#include "core/GeneralSettings.h"
#include "core/MessageBox.h"
#include "script/ActionCodes.h"

#include <QFile>

namespace calvora {

namespace {

// The description is the same fixed text whatever `rings` holds; `InsertAllowed` -1 lets actions
// be added under the root.
ScriptAction rootAction(const QString& key, const QString& rings) {
    ScriptAction root;
    root.ActionType = ActionCode::AnswerPhone;
    root.Key = key;
    root.Description = QStringLiteral("Answer after 2 rings");
    root.setting(AnswerPhoneSetting::NumberOfRings) = rings;
    root.InsertAllowed = -1;
    return root;
}

// Copies the insert and delete flags as given: the builders pass -1 for editable actions and 0 for
// the hang-up.
ScriptAction childAction(int16_t type, const QString& key, const QString& description, const QString& parent,
                         int16_t insertAllowed, int16_t deleteAllowed) {
    ScriptAction a;
    a.ActionType = type;
    a.Key = key;
    a.Description = description;
    a.ChildOf = parent;
    a.InsertAllowed = insertAllowed;
    a.DeleteAllowed = deleteAllowed;
    return a;
}

} // namespace

// With more than one port, entry `startEntry` (1-based) is the fallback, and the first port named
// `name` replaces it if it qualifies. For example, with ports A (index 0) and B (index 3), start
// entry 2 and name "A", `chosen` goes 3 then 0, and A is used. A named port lacking both voice and
// fax keeps the fallback, and the search still stops there. With one port or none, `chosen` stays
// 0, so `LineDevice` changes only if some port has index 0.
void ScriptDocument::chooseDevice(const PortList& ports, int startEntry, const QString& name,
                                  bool needsVoiceOrFax) {
    int16_t chosen = 0;
    if (ports.size() > 1) {
        chosen = ports.at(startEntry - 1).AddressIndex;
        for (const PortRecord& p : ports) {
            if (name.isEmpty() || p.AddressName != name)
                continue;
            if (!needsVoiceOrFax || p.HasFax || p.HasVoice)
                chosen = p.AddressIndex;
            break;
        }
    }
    for (const PortRecord& p : ports) {
        if (p.AddressIndex == chosen) {
            LineDevice = p;
            return;
        }
    }
}

void ScriptDocument::InitScript(const PortList& ports) {
    QList<ScriptVariable> variables;
    for (const char* name : {"CallerID", "CallerName", "CallerCompany", "CalledID", "LastMessage"})
        variables.append(ScriptVariable{QString::fromLatin1(name), QString(), 0});
    resetTo({}, variables);
    WindowSize = QSize(8000, 5000);
    // Each built-in variable starts with a use count of 1.
    for (const ScriptVariable& v : variables)
        SetVariableUseCount(v.Name, 1);
    ScriptAction root = rootAction(KeyFor(NextActionId++), QStringLiteral("2"));
    root.setting(AnswerPhoneSetting::ExternalCallerIdWait) = QStringLiteral("6");
    m_actions.append(root);
    RedrawScript();
    InsertChildNode(1, -1, QStringLiteral("Hangup the line"), ActionCode::HangupNode, 0, 0);
    // Uses the configured default device, else the first port's name; the port must offer voice or
    // fax.
    chooseDevice(ports, 1,
                 GeneralSettings::read().defaultDevice.value_or(ports.isEmpty() ? QString()
                                                                                : ports.first().AddressName),
                 true);
    Caption += QStringLiteral(" on ") + LineDevice.AddressName;
}

void ScriptDocument::InitDialerScript(const PortList& ports) {
    // Keys are drawn in the order root, delay, hang-up, so their ids are consecutive.
    const QString rootKey = KeyFor(NextActionId++);
    ScriptAction delay =
        childAction(ActionCode::Delay, KeyFor(NextActionId++), QStringLiteral("Just wait"), rootKey, -1, -1);
    delay.setting(DelaySetting::SecondsDelay) = QStringLiteral("90");
    const ScriptAction hangup = childAction(ActionCode::HangupNode, KeyFor(NextActionId++),
                                            QStringLiteral("Hangup the line"), rootKey, 0, 0);
    resetTo({rootAction(rootKey, QStringLiteral("90")), delay, hangup}, {});
    WindowSize = QSize(7000, 7000);
    RedrawScript();
    chooseDevice(ports, 2, GeneralSettings::read().divazuravizDevice.value_or(QString()), false);
}

void ScriptDocument::InitFaxScript(const PortList& ports) {
    const QString rootKey = KeyFor(NextActionId++);
    const QString rings = FaxSettings::read().onlyFaxRings;
    ScriptAction fax = childAction(ActionCode::ReceiveFax, KeyFor(NextActionId++),
                                   QStringLiteral("Receive a fax now"), rootKey, -1, -1);
    // The mailbox of every new Receive Fax action: without one the action would refuse each fax.
    fax.setting(ReceiveFaxSetting::MailboxType) = SettingValue::Fixed;
    fax.setting(ReceiveFaxSetting::Mailbox) = QStringLiteral("100");
    const ScriptAction hangup = childAction(ActionCode::HangupNode, KeyFor(NextActionId++),
                                            QStringLiteral("Hangup the line"), rootKey, 0, 0);
    resetTo({rootAction(rootKey, rings), fax, hangup}, {});
    WindowSize = QSize(7000, 7000);
    RedrawScript();
    const Edition& edition = m_context.edition;
    // A single-port voice/fax modem takes the general default device; any other edition takes the
    // fax device.
    const bool oneLineModem = edition.isVoiceFaxModem() && edition.MaxPorts == 1;
    const GeneralSettings settings = GeneralSettings::read();
    chooseDevice(ports, 2, oneLineModem ? settings.defaultDevice.value_or(QString()) : settings.faxDevice,
                 false);
    if (edition.isFaxServer())
        LineDevice.HasVoice = false;
    // Replaces the caption rather than appending, unlike `InitScript`.
    Caption = QStringLiteral("Fax Script on ") + LineDevice.AddressName;
}

bool ScriptDocument::InitAnswerPhoneScript(const PortList& ports) {
    m_lastError.clear();
    // The schedule is emptied before any check, so it stays empty when loading fails.
    AnswerSchedule.clear();
    const QString path = m_context.folders.file(QStringLiteral("voicefax.bin"));
    const QString ending = QStringLiteral("\r\nProgram will now end\r\nPlease reinstall");
    const auto refuse = [&](const QString& why) {
        m_lastError = QStringLiteral("The file %1 cannot be read: %2").arg(path, why);
        MsgBoxFinal(m_lastError + ending, Icon::Critical);
        return false;
    };
    if (!FileExistsB(path)) {
        // A folder or a pipe at the name is no file either; a file that stands there (or behind a
        // folder the user may not enter) but cannot be read is neither missing nor another kind.
        // What stands there, where anything does, follows the reinstall message on a line of its own.
        const QString there = WhatStandsAt(path);
        // The unreadable reason is sought only where nothing stands or a regular file does. A
        // folder at the path gives `why` empty and `there` non-empty, so the error reads "is not a
        // file but …". Only a plainly missing file leaves the details out of the message box.
        const QString why = there.isEmpty() || RegularFileAt(path) ? WhyUnreadable(path) : QString();
        m_lastError = !why.isEmpty()    ? QStringLiteral("The file %1 cannot be read: %2").arg(path, why)
                      : there.isEmpty() ? QStringLiteral("The file %1 is missing").arg(path)
                                        : QStringLiteral("%1 is not a file but %2").arg(path, there);
        const bool missing = why.isEmpty() && there.isEmpty();
        MsgBoxFinal(QStringLiteral("Missing file") + ending + (missing ? QString() : "\r\n" + m_lastError));
        return false;
    }
    QFile file;
    ScriptFileContent content;
    QString reason;
    // Open, decode and adopt run in order and stop at the first failure; an empty reason falls
    // back to the file's own error text.
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly, &reason) ||
        !DecodeScriptFile(file, content, &reason) || !Adopt(content, &reason))
        return refuse(reason.isEmpty() ? file.errorString() : reason);
    // After adopting, the root's ring count is overwritten from the answer-phone settings.
    action(1).setting(AnswerPhoneSetting::NumberOfRings) = AnswerPhoneSettings::read().rings;
    chooseDevice(ports, 2, GeneralSettings::read().answerPhoneDevice, false);
    return true;
}

} // namespace calvora
