#pragma once
#include <QString>

class QUrl;

namespace calvora {

// Opens a page of the help (the help file's folder of HTML pages, shipped with the program data)
// with the desktop's browser. A topic without a page, or a desktop that opens no browser, is told
// in a message box. Returns whether the page was handed to the browser.
bool ShowHtmlHelp(const QString& helpFile, const QString& topic = QString());

// Hands a web page, a mail address or a file to the desktop's program for it; when the desktop
// cannot open it, a message box says so, naming `what` ("the web page", "the fax"). Returns
// whether it was handed over.
bool OpenOnDesktop(const QUrl& url, const QString& what);

} // namespace calvora
