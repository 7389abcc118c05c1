#pragma once
// The checks an action must pass before its script may run on a line: per action type an ordered
// list of conditions, each with the message the user is shown when it fails.
#include "script/ScriptRecords.h"

#include <QString>

namespace calvora {

class ScriptDocument;

// Stores the values the property panel shows for settings left empty or below their least number,
// as the type's settings table gives them (`ActionSetting::whenEmpty`, `ActionSetting::least`), so
// that the panel and the checks see the same action.
void FillDisplayDefaults(ScriptAction& action);

struct RuleVerdict {
    enum class Kind {
        Passed,
        Broken,      // `message` tells which rule
        LookupFailed // the mailbox table could not be read; `message` holds the database's reason
    };
    Kind kind = Kind::Passed;
    QString message;
};

class ActionRules {
public:
    // What the line's device can do, as worked out once for the whole script.
    struct Device {
        bool canVoice = true;
        bool canFax = true;
        QString serviceProvider;
    };

    // The document is read for its live Label actions.
    ActionRules(const ScriptDocument& doc, Device device);

    // Tries the rules of the action's type in order and stops at the first that fails. Mailbox
    // numbers go to the voice database as bound values.
    RuleVerdict Check(const ScriptAction& action) const;
    // Whether the rules name the type, with rules of its own or with none: a type they do not
    // name would pass every check unread.
    static bool HasRulesFor(int16_t actionType);

private:
    class SettingsCheck;

    RuleVerdict checkSettings(const ScriptAction& action) const;
    // Broken with "Mailbox : <number> Does not exist" when there is no such row.
    RuleVerdict mailbox(const QString& number, bool takesMessages) const;
    bool labelExists(const QString& name) const;

    const ScriptDocument& m_doc;
    Device m_device;
};

} // namespace calvora
