#include "runtime/LineAssembly.h"

#include "core/ProgramContext.h"
#include "script/ScriptValidator.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "voicemail/NewMessages.h"

namespace calvora {

std::unique_ptr<ScriptLine> CreateScriptLine(int number, QObject* parent) {
    ProgramContext& program = G();
    if (!program.databases.voice)
        return nullptr;
    auto line = std::make_unique<ScriptLine>(number, LineContext(program), parent);
    auto control =
        std::make_unique<LineControl>(line->Tag(), line->document(), line->runState(), line->view());
    LineControl* ctrl = control.get();
    ctrl->setLineEvents(&line->events());
    ScriptDocument* doc = &line->document();
    ctrl->setScriptValidation([doc, ctrl] { return ValidateLineScript(*doc, *ctrl); });
    line->attachLine(std::move(control));
    QObject::connect(&line->interpreter(), &Interpreter::voiceMessageStored, &NewMessages::instance(),
                     &NewMessages::AddVoiceMessage);
    return line;
}

bool ValidateLineScript(ScriptDocument& doc, LineControl& control,
                        const std::function<void(ScriptValidator&)>& observe) {
    ScriptValidator validator(doc, DeviceCatalogue::instance().ports());
    validator.SelectTapiPort = [&control] { control.SelectTapiPort(); };
    if (observe)
        observe(validator);
    return validator.ValidateScript();
}

LineControl& LineControlOf(ScriptLine& line) {
    return *static_cast<LineControl*>(line.line());
}

} // namespace calvora
