#pragma once
// The display going away (its X server ends, as at the user's log-out) ends the program as a signal
// does, whichever of Qt's two connections to the server meets the loss first: its xcb connection,
// which says so in a warning and then calls exit(1) from inside the event loop, or the Xlib display
// beside it, whose handler calls exit(1) from inside whatever call touched a window. An exit()
// there would run the static objects' ends under windows and lines still running, and no call
// would be hung up.
#include <functional>

namespace calvora {

// Does the end's work once the display is gone (every call hung up, what is being recorded kept,
// the lines stopped, the databases closed) and gives the code to end with.
using EndOfTheProgram = std::function<int()>;

// Before the application is made: from here on Qt's word that its display is gone ends the program
// with `end`, the windows taken off the display first; while Qt connects, a display it cannot reach
// or that goes meanwhile is told as such, and the program ends with 1.
void EndWithTheDisplay(EndOfTheProgram end);
// Once the application is made, Qt connected (and its own Xlib handler installed): Xlib meeting the
// loss ends the program the same way.
void DisplayConnected();
// The display is gone: the event loop must not run again (Qt's X11 platform would end the process
// from there), only the events already posted may be delivered.
bool DisplayGone();

} // namespace calvora
