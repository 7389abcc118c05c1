/*
 * Checks a script before its line starts. ValidateScript walks every action in the document's tree
 * against ActionRules built from the line device's abilities, then checks the device choice, and
 * returns whether the line may start. Messages and yes/no questions go through `show`: to Report
 * when set, otherwise to message boxes. Each run starts by clearing m_failedKey, m_lastError,
 * m_found and m_abandoned, which failedKey, lastError and refusal read back afterwards. Events are
 * processed at every step, so Abandoned and changes to the tree are looked at during the walk.
 */
#include "script/ScriptValidator.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"

#include <QCoreApplication>
#include <algorithm>

namespace calvora {

ScriptValidator::ScriptValidator(ScriptDocument& doc, const PortList& ports, QObject* parent)
    : QObject(parent), m_doc(doc), m_ports(ports) {}

// Report takes precedence, so an unattended start is answered by it instead of a blocking box.
Answer ScriptValidator::show(const QString& text, Buttons buttons, Icon icon) {
    return Report ? Report(text, buttons, icon) : MsgBox(text, buttons, icon);
}

void ScriptValidator::tell(const QString& text) {
    m_found << text;
    show(text, Buttons::Ok, Icon::None);
}

Answer ScriptValidator::ask(const QString& statement, const QString& offer, Icon icon) {
    return show(statement + QStringLiteral("\r\n") + offer, Buttons::YesNo, icon);
}

// Joins recorded messages and any lookup error with CRLF: two messages and one error give three
// lines.
QString ScriptValidator::refusal() const {
    QStringList why = m_found;
    if (!m_lastError.isEmpty())
        why << m_lastError;
    return why.join(QStringLiteral("\r\n"));
}

bool ScriptValidator::ValidateScript() {
    m_failedKey.clear();
    m_lastError.clear();
    m_found.clear();
    m_abandoned = false;
    const bool noDevices = std::none_of(m_ports.cbegin(), m_ports.cend(),
                                        [](const PortRecord& p) { return p.HasFax || p.HasVoice; });

    // With no device to go by, the actions are checked as if the device could do everything; the
    // device checks then report the missing device instead.
    const PortRecord& line = m_doc.LineDevice;
    // AddressIndex 0 means no device is chosen, so voice and fax are assumed available.
    const bool anyDevice = noDevices || line.AddressIndex == 0;
    const ActionRules rules(m_doc,
                            {anyDevice || line.HasVoice, anyDevice || line.HasFax, line.ServiceProvider});
    const RuleVerdict::Kind walk = checkActions(rules);
    // A failed action leaves the device checks to run, so the user may hear of both problems.
    bool accepted = walk == RuleVerdict::Kind::Passed && !m_abandoned;
    // A lookup failure or an abandoned start skips the device checks, so only lastError, or
    // nothing, explains the refusal.
    if (!m_abandoned && walk != RuleVerdict::Kind::LookupFailed && !checkDevice(noDevices))
        accepted = false;

    emit statusText(QStringLiteral("Status: Not Active"));
    emit progressChanged(0, m_doc.tree().nodeCount());
    // The result stays false, but refusal() becomes empty.
    if (m_abandoned)
        m_found.clear();
    return accepted;
}

RuleVerdict::Kind ScriptValidator::checkActions(const ActionRules& rules) {
    ActionTree& tree = m_doc.tree();
    // Keys are copied because processing events may remove nodes. Each key is looked up again
    // before and after the events run.
    const QStringList keys = tree.nodeKeys();
    const int total = int(keys.size());
    emit progressChanged(1, total);
    for (int i = 0; i < total; ++i) {
        const QString& key = keys.at(i);
        if (!tree.contains(key))
            continue;
        const int index = tree.tag(key);
        // Nodes whose tag is outside 1 to actionCount are skipped without a verdict.
        if (index < 1 || index > m_doc.actionCount())
            continue;
        FillDisplayDefaults(m_doc.action(index));
        emit showAction(key);
        tree.select(key);
        // Keeps the windows painting and the other lines' timers and events going.
        QCoreApplication::processEvents();
        if (Abandoned && Abandoned()) {
            // Nothing failed; ValidateScript refuses the script for the start given up.
            m_abandoned = true;
            return RuleVerdict::Kind::Passed;
        }
        if (!tree.contains(key))
            continue;
        const ScriptAction& action = m_doc.action(index);
        emit statusText(QStringLiteral("Status: Checking ") + GetActionCaption(action.ActionType));
        // Progress uses the node's position among all keys, so skipped nodes leave gaps: with 10
        // keys, checking the third sends 3 of 10.
        emit progressChanged(i + 1, total);
        const RuleVerdict verdict = rules.Check(action);
        if (verdict.kind == RuleVerdict::Kind::Passed)
            continue;
        m_failedKey = key;
        // A lookup failure is kept silently as lastError. A rule failure is shown and recorded.
        if (verdict.kind == RuleVerdict::Kind::LookupFailed)
            m_lastError = verdict.message;
        else
            tell(verdict.message);
        return verdict.kind;
    }
    return RuleVerdict::Kind::Passed;
}

// There are three cases: no voice or fax device exists at all (refused), a chosen device is
// checked against the catalogue, or no device is chosen and the edition decides.
bool ScriptValidator::checkDevice(bool noDevices) {
    PortRecord& line = m_doc.LineDevice;
    if (noDevices) {
        tell(QStringLiteral("There are no TAPI Devices set up for use with ") +
             m_doc.context().edition.ProductTitle +
             QStringLiteral("\r\nIf you want to run a script on this computer you need close this program "
                            "down,\r\ninstall a TAPI voice and/or fax device and restart the computer after "
                            "the installation"));
        return false;
    }
    if (line.AddressIndex != 0) {
        const auto entry = std::find_if(m_ports.cbegin(), m_ports.cend(), [&line](const PortRecord& p) {
            return p.AddressIndex == line.AddressIndex;
        });
        // A device matches only if the catalogue entry with the same index has the same name and
        // provider.
        const bool valid = entry != m_ports.cend() && entry->AddressName == line.AddressName &&
                           entry->ServiceProvider == line.ServiceProvider;
        if (valid)
            return true;
        const QString stale =
            QStringLiteral("The TAPI device currently selected in this script is no longer valid");
        // Declining the offer keeps the stale device and accepts it.
        if (ask(stale, QStringLiteral("Do you want to select another TAPI device now?"), Icon::Information) !=
            Answer::Yes)
            return true;
        // The device is cleared before the dialog, so cancelling leaves none and `chosen` refuses.
        clearLineDevice();
        if (SelectTapiPort)
            SelectTapiPort();
        return chosen(stale);
    }
    const Edition& edition = m_doc.context().edition;
    // Fax-server and IP-phone editions only tell and refuse. Other editions offer the device
    // dialog.
    if (edition.isFaxServer()) {
        tell(QStringLiteral("You have not selected a device to send and receive a fax with.\r\n"
                            "Please go to setup/fax."));
    } else if (edition.isIpPhone()) {
        tell(QStringLiteral("The H323 driver has not been installed, for more information please go to the "
                            "Help for the Ostrany"));
    } else {
        const QString none =
            QStringLiteral("You don't have a Tapi device selected to be used with this script");
        if (ask(none, QStringLiteral("Do you want to do this now?"), Icon::Question) == Answer::Yes &&
            SelectTapiPort)
            SelectTapiPort();
        return chosen(none);
    }
    return false;
}

// This is read after the dialog: a nonzero AddressIndex means a device was chosen.
bool ScriptValidator::chosen(const QString& otherwise) {
    if (m_doc.LineDevice.AddressIndex != 0)
        return true;
    m_found << otherwise;
    return false;
}

void ScriptValidator::clearLineDevice() {
    PortRecord& line = m_doc.LineDevice;
    line.AddressName.clear();
    line.Port.clear();
    line.ServiceProvider.clear();
    line.AddressIndex = 0;
    line.HasFax = false;
    line.HasVoice = false;
    line.DtmfDigitLength = 0;
    line.PauseTime = 0;
    line.InterDigitDelay = 0;
}

} // namespace calvora
