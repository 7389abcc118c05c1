#pragma once
#include <QString>

namespace calvora {

// Opens a page of the help (the help file's folder of HTML pages) with the desktop's browser.
void ShowHtmlHelp(const QString& helpFile, const QString& topic = QString());

} // namespace calvora
