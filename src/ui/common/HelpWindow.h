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
// forward. A link to the web or a mail address goes to the desktop, never into the window. Escape
// closes it.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the page of the topic (HelpPages::pageOfTopic) of the help file `helpFile` in the
    // help window, made at the first request; a later request shows its page in the same window.
    // A topic the help holds no page for is told in a message box; returns whether it was shown.
    // Asked for in `dialog` (null: elsewhere), the window opens beside it, leaves it the keys and
    // closes with it.
    static bool ShowTopic(const QString& helpFile, const QString& topic, QWidget* dialog);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    HelpWindow();
    void showPage(const QString& page);
    void followLink(const QUrl& url);
    void present(QWidget* dialog);
    void belongTo(QWidget* dialog);
    // The file of `page`, or "" once the user is told why there is none to show: the help holds no
    // such page, or the page cannot be read.
    static QString pageToShow(const HelpPages& pages, const QString& page);

    HelpPages m_pages{QString()};
    HelpBrowser* m_browser;
    // The width it opens with, which a place beside a dialog may narrow down to its least width.
    int m_readableWidth = 0;
    // The dialog that keeps the keys while the page appears beside it.
    QPointer<QWidget> m_keysStayIn;
    // The dialog the help was asked for in: it closes with it.
    QPointer<QWidget> m_dialog;
    QMetaObject::Connection m_dialogGone;
};

} // namespace calvora
