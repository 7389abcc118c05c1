#include "telephony/StartKind.h"

#include "core/MessageBox.h"

namespace calvora {

StartKind RetryOf(StartKind waited) {
    return waited == StartKind::Unattended ? StartKind::Unattended : StartKind::Retried;
}

StartShows HowStartShows(StartKind kind, StartSays says, bool callUp) {
    switch (kind) {
    case StartKind::Pressed:
        return says == StartSays::Refusal && callUp ? StartShows::Notice : StartShows::Box;
    case StartKind::WithTheProgram:
    case StartKind::Retried:
        // Only a question waits, as its answer decides what starts.
        return says == StartSays::Question ? StartShows::Box : StartShows::Notice;
    case StartKind::Unattended:
        // What the check found is told with the refusal it leads to.
        return says == StartSays::Refusal ? StartShows::Notice : StartShows::Nothing;
    }
    return StartShows::Notice;
}

Answer ShowForStart(StartKind kind, const QString& text, Buttons buttons, Icon icon) {
    const bool question = buttons != Buttons::Ok;
    switch (HowStartShows(kind, question ? StartSays::Question : StartSays::Finding)) {
    case StartShows::Box:
        return MsgBox(text, buttons, icon);
    case StartShows::Notice:
        Notify(text, icon);
        break;
    case StartShows::Nothing:
        break;
    }
    return question ? Answer::No : Answer::Ok;
}

} // namespace calvora
