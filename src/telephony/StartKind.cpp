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
        if (says == StartSays::Question)
            return StartShows::Box;
        [[fallthrough]];
    case StartKind::Unattended:
        // What the check found is told with the refusal it leads to, which names its line and
        // script and is noted in its window's error log.
        return says == StartSays::Refusal ? StartShows::Notice : StartShows::Nothing;
    }
    return StartShows::Notice;
}

Answer ShowForStart(StartKind kind, const QString& text, Buttons buttons, Icon icon) {
    const bool question = buttons != Buttons::Ok;
    // A finding or question is never a notice of its own: one not shown in a box is in the refusal.
    if (HowStartShows(kind, question ? StartSays::Question : StartSays::Finding) == StartShows::Box)
        return MsgBox(text, buttons, icon);
    return question ? Answer::No : Answer::Ok;
}

} // namespace calvora
