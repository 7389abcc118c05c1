#pragma once
// The text cursor of every box of the program stands still.

namespace calvora {

// While it lives, a box's text cursor is shown without blinking: a blinking cursor redraws its box
// twice a second for as long as its window stays active, though nobody types in it, as the front
// panel's number box does all day. When it ends, the cursor blinks again as the desktop says.
class SteadyTextCursors {
public:
    SteadyTextCursors();
    ~SteadyTextCursors();
    SteadyTextCursors(const SteadyTextCursors&) = delete;
    SteadyTextCursors& operator=(const SteadyTextCursors&) = delete;

private:
    int m_desktopFlashTime;
};

} // namespace calvora
