#pragma once
#include "ui/common/HelpPages.h"

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

namespace calvora {

// The help's page viewer: pages, their style sheet and pictures come from the edition's help
// folders alone, never from the network.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    HelpBrowser(const HelpPages& pages, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    const HelpPages& m_pages;
};

// The program's one help window: the edition's help pages with their contents, links, back and
// forward. A link to the web or a mail address goes to the desktop, never into the window.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the page of the topic (HelpPages::pageOfTopic) of the help file `helpFile` in the
    // help window, made at the first request; a later request shows its page in the same window.
    // A topic the help holds no page for is told in a message box; returns whether it was shown.
    // Asked for in `dialog` (null: elsewhere), the window opens beside it and leaves it the keys.
    static bool ShowTopic(const QString& helpFile, const QString& topic, QWidget* dialog);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    HelpWindow();
    void showPage(const QString& page);
    void followLink(const QUrl& url);
    void present(QWidget* dialog);
    static void tellMissingIn(const HelpPages& pages, const QString& page);

    HelpPages m_pages{QString()};
    HelpBrowser* m_browser;
    // The width it opens with, which a place beside a dialog may narrow.
    int m_readableWidth = 0;
    // The dialog that keeps the keys while the page appears beside it.
    QPointer<QWidget> m_keysStayIn;
};

} // namespace calvora
