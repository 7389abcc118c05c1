/*
 * Assembles a runnable script line: a LineControl built from the ScriptLine's document, call data
 * and view; the one script check before a start; and a LineFax made as a child of the line. The
 * control's raw pointer is taken before attachLine moves its ownership into the line, so the hooks
 * installed before and after that step keep referring to the same object. Signal connections then
 * tie the status display and control to the fax work, and stored messages and faxes to
 * NewMessages. LineControlOf and LineFaxOf recover the two parts from a line built this way.
 */
#include "runtime/LineAssembly.h"

#include "core/ProgramContext.h"
#include "fax/LineFax.h"
#include "script/ScriptValidator.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "voicemail/NewMessages.h"

#include <QScopeGuard>

namespace calvora {

std::unique_ptr<ScriptLine> CreateScriptLine(int number, QObject* parent) {
    ProgramContext& program = G();
    // Without an open voice database, no line is built and the caller gets null.
    if (!program.databases.voice)
        return nullptr;
    auto line = std::make_unique<ScriptLine>(number, LineContext(program), parent);
    auto control =
        std::make_unique<LineControl>(line->Tag(), line->document().context(),
                                      LineScript::of(line->document()), line->callData(), line->view());
    LineControl* ctrl = control.get();
    ctrl->setLineEvents(&line->events());
    // The one check of the line's script before a start: a window follows it through the line's
    // signals.
    ScriptLine* whole = line.get();
    // The lambda holds raw pointers to the line and its control, so it is valid only while the
    // line that owns both exists.
    ctrl->setScriptValidation([whole, ctrl](StartKind kind) {
        // The guard emits scriptCheckEnded on every way out of the check, after scriptCheckStarted
        // has been emitted through the observer.
        const auto ended = qScopeGuard([whole] { emit whole->scriptCheckEnded(); });
        return ValidateLineScript(whole->document(), *ctrl, kind, [whole](ScriptValidator& validator) {
            emit whole->scriptCheckStarted(validator);
        });
    });
    line->attachLine(std::move(control));
    // Parenting the fax to the line makes Qt delete it with the line, and lets LineFaxOf find it
    // as a direct child.
    auto* fax = new LineFax(*ctrl, line->events(), line->callData(), line->view(), line->document().context(),
                            program.fax.defaultMailbox, program.fax.printFax, line.get());
    ctrl->setFaxCancel([fax](bool sending) { fax->CancelFax(sending); });
    StatusDisplay& display = line->interpreter().display();
    QObject::connect(&display, &StatusDisplay::faxSendPollEnabled, fax, &LineFax::resumePolling);
    QObject::connect(&display, &StatusDisplay::faxActivityStarted, fax, &LineFax::startDots);
    QObject::connect(ctrl, &LineControl::scriptStarted, fax, &LineFax::lineStarted);
    // A message or fax stored by the line is counted as new here, and nowhere else.
    QObject::connect(&line->interpreter(), &Interpreter::voiceMessageStored, &NewMessages::instance(),
                     &NewMessages::AddVoiceMessage);
    QObject::connect(fax, &LineFax::faxFiled, &NewMessages::instance(), &NewMessages::AddFax);
    return line;
}

std::optional<QString> ValidateLineScript(ScriptDocument& doc, LineControl& control, StartKind kind,
                                          const std::function<void(ScriptValidator&)>& observe) {
    ScriptValidator validator(doc, DeviceCatalogue::instance().ports());
    validator.SelectTapiPort = [&control] { control.SelectTapiPort(); };
    validator.Abandoned = [&control] { return control.checkGivenUp(); };
    validator.Report = [kind](const QString& text, Buttons buttons, Icon icon) {
        return ShowForStart(kind, text, buttons, icon);
    };
    // The observer sees the validator before ValidateScript runs, so it can follow the whole
    // check.
    if (observe)
        observe(validator);
    // Nothing is returned when the script may run; otherwise the validator's refusal text is
    // returned.
    if (validator.ValidateScript())
        return std::nullopt;
    return validator.refusal();
}

LineControl& LineControlOf(ScriptLine& line) {
    // This holds only for lines from CreateScriptLine, whose line() is the LineControl attached
    // there.
    return *static_cast<LineControl*>(line.line());
}

LineFax& LineFaxOf(ScriptLine& line) {
    // The result is dereferenced without a test, so the line must have a direct LineFax child.
    return *line.findChild<LineFax*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace calvora
