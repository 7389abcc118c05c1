#pragma once
// What a window manager would do for the user: ask a window of the display to close, as its close
// box does; what the user sees of a window; and the selections other programs of the display hold
// (kept apart, so that the X headers' macros stay out of the tests).
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace calvora::test {

// Sends the window the window manager's close request; false when the display cannot be opened.
bool AskWindowToClose(const QString& display, unsigned long window);

// The first row, from the window's top, whose pixel in column `x` has the colour `rgb`
// (0xRRGGBB); -1 when there is none or the window cannot be read.
int FirstRowOfColour(const QString& display, unsigned long window, int x, unsigned long rgb);

// The pixels (0xRRGGBB each, row by row) of a rectangle of the window, as the user sees it now;
// empty when the window cannot be read.
std::vector<unsigned long> PixelsOf(const QString& display, unsigned long window, int x, int y, int width,
                                    int height);

// Another program holding selected text: while it lives it owns the display's PRIMARY selection and
// hands `text` (as UTF8_STRING or STRING) to whoever asks, from a thread of its own.
class SelectionOwner {
public:
    SelectionOwner(const QString& display, const QByteArray& text);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    // Whether it took the selection.
    bool owns() const;

private:
    struct Client;
    std::unique_ptr<Client> m_client;
};

// The text the display's CLIPBOARD holds (asked for as UTF8_STRING) once a program owns it; empty
// when none does, or none answers, within `ms`.
QString ClipboardText(const QString& display, int ms);

} // namespace calvora::test
