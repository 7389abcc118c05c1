#pragma once
#include "runtime/ScriptLine.h"
#include "telephony/StartKind.h"

#include <functional>
#include <memory>
#include <optional>

namespace calvora {

class LineControl;
class LineFax;
class ScriptValidator;

// A script window's line as the program runs it: the script line with its line control over the
// telephony layer, and the script check (with the device choice it may offer) before a start. The
// line's context is the program's; without an open voice database no line is made (null).
std::unique_ptr<ScriptLine> CreateScriptLine(int number, QObject* parent = nullptr);

// The check of the line's script before a start of `kind`, with the line's device dialog; what it
// says is shown as that kind calls for (ShowForStart). `observe` may follow the check (the script
// window shows its progress). Nothing when the script may run, else what the check found ("" when
// it was abandoned).
std::optional<QString> ValidateLineScript(ScriptDocument& doc, LineControl& control, StartKind kind,
                                          const std::function<void(ScriptValidator&)>& observe = {});

// The line control of a line made by CreateScriptLine.
LineControl& LineControlOf(ScriptLine& line);
// The fax work of a line made by CreateScriptLine: its send queue and fax event handlers.
LineFax& LineFaxOf(ScriptLine& line);

} // namespace calvora
