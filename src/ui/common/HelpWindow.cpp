#include "ui/common/HelpWindow.h"

#include "base/RegularFile.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/OwnedWindows.h"
#include "ui/common/ScreenPlaces.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace calvora {

namespace {

constexpr int kLeastWidth = 400;

QPointer<HelpWindow>& theWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpBrowser::HelpBrowser(const HelpPages& pages, QWidget* parent) : QTextBrowser(parent), m_pages(pages) {}

QVariant HelpBrowser::loadResource(int, const QUrl& name) {
    if (!name.isRelative() && !name.isLocalFile())
        return {};
    const QString page = m_pages.find(name.path(QUrl::FullyDecoded));
    if (page.isEmpty() || !RegularFileOrNothingTold(page, QStringLiteral("help")))
        return {};
    const std::optional<QByteArray> content = ReadRegularFile(page);
    if (!content)
        return {};
    return *content;
}

HelpWindow::HelpWindow() : m_browser(new HelpBrowser(m_pages, this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Nothing to finish: it closes with the main window rather than keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Shown, it leaves the keys where they are (the window system reads this as the window is
    // made); where it should take them, it is activated.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Every link comes here first: pages are looked up in the help folders, the rest goes out.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(m_browser->documentTitle()); });

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("HelpToolbar"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [tools](const char* name, const char* caption, QKeySequence::StandardKey key) {
        QAction* a = tools->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        return a;
    };
    QAction* contents = tool("helpContents", "Contents", QKeySequence::UnknownKey);
    connect(contents, &QAction::triggered, this, [this] { showPage(QStringLiteral("index.htm")); });
    // Back and forward follow the browser's history, greyed at its ends.
    QAction* back = tool("helpBack", "Back", QKeySequence::Back);
    QAction* forward = tool("helpForward", "Forward", QKeySequence::Forward);
    for (QAction* a : {back, forward})
        a->setEnabled(false);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(m_browser);
    PlaceInMiddleOfScreen(*this, QSize(720, 640));
    m_readableWidth = width();
    // Narrower, a page turns into a column of a few words a line; a place beside a dialog narrows
    // it no further (ScreenPlaces).
    setMinimumWidth(qMin(kLeastWidth, m_readableWidth));
    // The window lives until the program ends; closing it only hides it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

bool HelpWindow::ShowTopic(const QString& helpFile, const QString& topic, QWidget* dialog) {
    HelpPages pages(helpFile);
    const QString page = HelpPages::pageOfTopic(topic);
    if (pageToShow(pages, page).isEmpty())
        return false;
    QPointer<HelpWindow>& window = theWindow();
    if (!window)
        window = new HelpWindow;
    if (window->m_pages.helpFile() != helpFile) {
        window->m_pages = pages;
        window->m_browser->clearHistory();
    }
    window->showPage(page);
    window->present(dialog ? dialog->window() : nullptr);
    return true;
}

void HelpWindow::showPage(const QString& page) {
    const QString file = pageToShow(m_pages, page);
    if (!file.isEmpty())
        m_browser->setSource(QUrl::fromLocalFile(file));
}

void HelpWindow::followLink(const QUrl& url) {
    if (!url.isRelative() && !url.isLocalFile()) {
        OpenOnDesktop(url, url.scheme() == QLatin1String("mailto") ? QStringLiteral("a new e-mail message")
                                                                   : QStringLiteral("the web page"));
        return;
    }
    // The browser hands the link made absolute against the page shown; a page is found by its
    // file name alone, so no link leads out of the help folders.
    const QString page = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    const QString file = pageToShow(m_pages, page);
    if (file.isEmpty())
        return;
    QUrl target = QUrl::fromLocalFile(file);
    target.setFragment(url.fragment());
    m_browser->setSource(target);
}

void HelpWindow::present(QWidget* dialog) {
    // Help asked for in a modal dialog must be readable while the dialog waits: a window the
    // dialog owns is not blocked by it.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* owner = dialog ? dialog : modal && modal != this ? modal : nullptr;
    QWindow* ownerWindow = owner ? owner->windowHandle() : nullptr;
    // The window manager keeps a window in front of its owner only when it is a dialog; an
    // ordinary window would fall behind the owner (and the owner's own owners) as soon as the
    // owner is raised. Without an owner it is an ordinary window again, one the user may put
    // behind the others.
    const Qt::WindowType type = owner ? Qt::Dialog : Qt::Window;
    if (windowType() != type || (windowHandle() && windowHandle()->transientParent() != ownerWindow)) {
        hide();
        if (windowType() != type)
            setWindowFlags(type);
        winId();
        windowHandle()->setTransientParent(ownerWindow);
    }
    belongTo(dialog);
    if (!dialog) {
        m_keysStayIn = nullptr;
        show();
        BringToFront(*this);
        return;
    }
    // Beside the dialog it hides nothing of what the page explains; where the screen has no room
    // there, over it, whole. Either way the dialog keeps its Return and Escape.
    resize(qMax(width(), m_readableWidth), height());
    PlaceBesideOrOver(*this, *dialog);
    if (!isVisible())
        m_keysStayIn = dialog;
    windowHandle()->installEventFilter(this);
    show();
    raise();
    // Activated, not raised: a window manager may stack a modal dialog it raises above every
    // window of its own that is not modal (openbox does), and the page would fall behind it.
    if (dialog->isVisible() && !dialog->isActiveWindow())
        dialog->activateWindow();
}

void HelpWindow::belongTo(QWidget* dialog) {
    if (m_dialog == dialog)
        return;
    if (m_dialog)
        m_dialog->removeEventFilter(this);
    disconnect(m_dialogGone);
    m_dialog = dialog;
    if (!dialog)
        return;
    // Left standing, it would drop behind the windows under the dialog, explaining nothing there.
    dialog->installEventFilter(this);
    // A dialog deleted while shown tells no hide.
    m_dialogGone = connect(dialog, &QObject::destroyed, this, &QWidget::hide);
}

bool HelpWindow::event(QEvent* e) {
    // Activated as it appears, before it shows anything, it was not the user's choice but a window
    // system that activates every new window (the page asks it not to): the keys go back.
    if (e->type() == QEvent::WindowActivate && m_keysStayIn) {
        const QPointer<QWidget> dialog = std::exchange(m_keysStayIn, nullptr);
        if (dialog && dialog->isVisible())
            dialog->activateWindow();
    }
    return QWidget::event(e);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* e) {
    // Once it shows, an activation is the user's.
    if (e->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        m_keysStayIn = nullptr;
    // Hidden (Ok, Cancel, Escape, closed), not minimised: that hide leaves it visible.
    if (e->type() == QEvent::Hide && watched == m_dialog && !m_dialog->isVisible())
        hide();
    return QWidget::eventFilter(watched, e);
}

void HelpWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

QString HelpWindow::pageToShow(const HelpPages& pages, const QString& page) {
    const QString file = pages.find(page);
    if (file.isEmpty()) {
        QString folder = pages.folder();
        folder.chop(1);
        MsgBox(QStringLiteral("There is no help page for this topic (") + page +
                   QStringLiteral(").\r\nThe help pages are kept in ") + folder + QStringLiteral("."),
               Buttons::Ok, Icon::Exclamation);
        return QString();
    }
    // A page shut to the user would show as a blank window.
    if (const QString why = WhyUnreadable(file); !why.isEmpty()) {
        const QString text = QStringLiteral("The help page %1 cannot be read: %2.").arg(file, why);
        LogError(QStringLiteral("help"), 0, text, QStringLiteral("HelpWindow:ShowPage"));
        MsgBox(text, Buttons::Ok, Icon::Exclamation);
        return QString();
    }
    return file;
}

} // namespace calvora
