#pragma once
// The check of a script before its line starts: every action of the tree against the rules of its
// type and what the line's device can do, then the device choice itself, with the offer to choose
// a device. Runs without a window; the script window follows the signals (property panel, status
// panel, progress bar) and supplies the device dialog. While it runs, the line stands as Checking,
// which locks the editor.
#include "base/Prompts.h"
#include "line/PortRecord.h"
#include "script/ActionRules.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace calvora {

class ScriptDocument;

class ScriptValidator : public QObject {
    Q_OBJECT
public:
    // `ports` is the device catalogue (entry 1 the pseudo device), copied; the device of the line is the
    // document's LineDevice.
    ScriptValidator(ScriptDocument& doc, const PortList& ports, QObject* parent = nullptr);

    // The device dialog of the script window: shows the devices with voice or fax, preselects the
    // document's device and on OK copies the chosen entry into the document's LineDevice; on
    // Cancel leaves it alone. Without one, the offer to choose a device changes nothing.
    std::function<void()> SelectTapiPort;
    // Where the check's messages and questions go instead of message boxes (a start with nobody at
    // the screen); it answers each one.
    std::function<Answer(const QString& text, Buttons buttons, Icon icon)> Report;
    // Asked after the events of each step have run: true when the start the check serves has been
    // given up meanwhile (the program ends). The check then stops there, without a message, and
    // the script is not accepted.
    std::function<bool()> Abandoned;

    // True when the line may start. Every problem is told in a message box; the walk stops at the
    // first action that breaks a rule, and the device checks follow in every case. A mailbox table
    // that cannot be read refuses at once, without a message (see lastError()).
    bool ValidateScript();

    // Key of the action the last run stopped at, "" when every action passed.
    QString failedKey() const { return m_failedKey; }
    // Why the last run could not finish its checks (a database failure), "" otherwise.
    QString lastError() const { return m_lastError; }
    // Why the last run refused the script, one line for each thing it found: what its messages
    // said, a question's statement without its offer, or why it could not finish. "" when the
    // script passed or the check was abandoned.
    QString refusal() const;

signals:
    // The property panel shows this action (its display defaults are already stored). The tree's
    // selection moves to each node checked: that is not the user's click.
    void showAction(const QString& key);
    // Text for the "status" panel: "Status: Checking " + caption per action, then "Status: Not Active".
    void statusText(const QString& text);
    // Progress over the nodes: value 1 to `maximum` while checking, 0 at the end.
    void progressChanged(int value, int maximum);

private:
    RuleVerdict::Kind checkActions(const ActionRules& rules);
    bool checkDevice(bool noDevices);
    void clearLineDevice();
    // A message: what it says is why the script is refused.
    void tell(const QString& text);
    // A question whose offer may mend what `statement` says.
    Answer ask(const QString& statement, const QString& offer, Icon icon);
    // True when the script has a device now; else `otherwise` is why it is refused.
    bool chosen(const QString& otherwise);
    Answer show(const QString& text, Buttons buttons, Icon icon);

    ScriptDocument& m_doc;
    const PortList m_ports;
    QString m_failedKey;
    QString m_lastError;
    QStringList m_found;
    bool m_abandoned = false;
};

} // namespace calvora
