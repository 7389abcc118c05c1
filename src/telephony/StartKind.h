#pragma once
// Who made a line's start, decided once where the start is made, and the one rule of what that
// start shows for it: a box that waits for an answer, or a notice that holds nothing up.
#include "base/Prompts.h"

#include <QString>

namespace calvora {

enum class StartKind {
    // A person asked for it (the line button, a command of the program's windows) and waits at the
    // screen for what it says.
    Pressed,
    // The one-line editions' own line, started by the program's start: somebody may be at the
    // screen, but the program's start goes on beside what the line only tells.
    WithTheProgram,
    // A row of the auto-run list at start-up: nobody waits at the screen, nothing is asked.
    Unattended,
    // A start that waited for the other lines' calls, made again once they have ended: whoever
    // asked for it did not ask at that moment.
    Retried,
};

// The kind of the start made again for a start of `waited` kind that waited for the other lines.
StartKind RetryOf(StartKind waited);

// What a start says: a question whose answer decides what starts, a finding of its script check,
// or why the line does not serve.
enum class StartSays { Question, Finding, Refusal };
// How: a box that waits for its answer, a notice that holds nothing up, or not at all (a question
// is then answered No, and what was found goes with the refusal). Only a refusal is a notice: it
// names the line and the script, which a finding alone would not.
enum class StartShows { Box, Notice, Nothing };

// The one rule. `callUp`: the line has a call, during which no refusal waits in a box.
StartShows HowStartShows(StartKind kind, StartSays says, bool callUp = false);

// Shows what a start's script check says (a question where `buttons` offer more than Ok) as
// HowStartShows decides: the answer of its box, else Ok, or No to a question nobody saw.
Answer ShowForStart(StartKind kind, const QString& text, Buttons buttons, Icon icon);

} // namespace calvora
