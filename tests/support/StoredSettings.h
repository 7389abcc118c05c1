#pragma once
// A case states the settings it starts from one key at a time, as an earlier run of the program
// or the user's own edit left them. The program has no such writer: each of its saves says what
// becomes of keys a file refuses. Here they are dropped (false): a case that means a refusal makes
// it happen and looks at what the program's own save did.
#include "platform/settings/Settings.h"

namespace calvora::test {

// One key under the edition's application name for `section`.
inline bool SaveAppSetting(const QString& section, const QString& key, const QString& value) {
    return SaveSettingsTogether({{AppAppName(section), {{section, key, value}}}}, Refused::Dropped);
}

} // namespace calvora::test
