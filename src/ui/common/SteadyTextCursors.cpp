#include "ui/common/SteadyTextCursors.h"

#include <QApplication>

namespace calvora {

SteadyTextCursors::SteadyTextCursors() : m_desktopFlashTime(QApplication::cursorFlashTime()) {
    // A flash time of 0 is Qt's cursor that does not blink.
    QApplication::setCursorFlashTime(0);
}

SteadyTextCursors::~SteadyTextCursors() {
    QApplication::setCursorFlashTime(m_desktopFlashTime);
}

} // namespace calvora
