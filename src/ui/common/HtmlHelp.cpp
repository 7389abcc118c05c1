/*
 * Thin entry points to the help window: both ShowHtmlHelp forms pass the help file and topic to
 * HelpWindow::ShowTopic, with or without a dialog, and OpenOnDesktop hands a URL to
 * QDesktopServices.
 */
#include "ui/common/HtmlHelp.h"

#include "core/MessageBox.h"
#include "ui/common/HelpWindow.h"

#include <QDesktopServices>
#include <QUrl>

namespace calvora {

bool ShowHtmlHelp(const QString& helpFile, const QString& topic) {
    return HelpWindow::ShowTopic(helpFile, topic, nullptr);
}

bool ShowHtmlHelpBeside(QWidget& dialog, const QString& helpFile, const QString& topic) {
    return HelpWindow::ShowTopic(helpFile, topic, &dialog);
}

bool OpenOnDesktop(const QUrl& url, const QString& what) {
    if (QDesktopServices::openUrl(url))
        return true;
    // A local file is named by its path, anything else by its whole URL, such as a mailto address.
    const QString where = url.isLocalFile() ? url.toLocalFile() : url.toString();
    MsgBox(QStringLiteral("The desktop could not open ") + what + QStringLiteral(" (") + where +
               QStringLiteral(").\r\nNo program for it is set up on this computer."),
           Buttons::Ok, Icon::Exclamation);
    return false;
}

} // namespace calvora
