#pragma once
#include <QString>

class QUrl;
class QWidget;

namespace calvora {

// Shows the page of the topic of the help file (AppFolder + HelpFile) in the program's help window
// (HelpWindow), at its contents when no topic is given. A topic without a page is told in a
// message box. Returns whether the page is shown.
bool ShowHtmlHelp(const QString& helpFile, const QString& topic = QString());
// The same for help asked for in `dialog`: the page opens beside the dialog, which keeps the keys,
// so that Return and Escape still answer it.
bool ShowHtmlHelpBeside(QWidget& dialog, const QString& helpFile, const QString& topic = QString());

// Hands a web page, a mail address or a file to the desktop's program for it; when the desktop
// cannot open it, a message box says so, naming `what` ("the web page", "the fax"). Returns
// whether it was handed over.
bool OpenOnDesktop(const QUrl& url, const QString& what);

} // namespace calvora
