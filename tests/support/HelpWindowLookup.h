#pragma once
// What the program's help window shows, as its user sees it.
#include <QApplication>
#include <QTextBrowser>
#include <QUrl>

namespace calvora::test {

// The help window, or null while no help was asked for.
inline QWidget* HelpWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
            return w;
    return nullptr;
}

inline QTextBrowser* HelpBrowserShown() {
    QWidget* window = HelpWindowShown();
    return window ? window->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser")) : nullptr;
}

// The file of the page the help window shows; "" when it shows none.
inline QString HelpPageShown() {
    QTextBrowser* browser = HelpBrowserShown();
    return browser ? browser->source().toLocalFile() : QString();
}

} // namespace calvora::test
