#include "ui/common/CaptionWidths.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QToolBar>

namespace calvora {

namespace {

// Lives with its button and widens it again whenever what its captions need may have changed.
class CaptionWidth : public QObject {
public:
    CaptionWidth(QAbstractButton& button, QStringList captions)
        : QObject(&button), m_button(button), m_captions(std::move(captions)) {
        button.installEventFilter(this);
        hold();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Shown means polished by its style, with the font it shows in.
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange)
            hold();
        return false;
    }

private:
    void hold() {
        const QString shown = m_button.text();
        int widest = 0;
        for (const QString& caption : std::as_const(m_captions)) {
            m_button.setText(caption);
            widest = qMax(widest, m_button.sizeHint().width());
        }
        m_button.setText(shown);
        m_button.setMinimumWidth(widest);
    }

    QAbstractButton& m_button;
    const QStringList m_captions;
};

} // namespace

void HoldWidthAcrossCaptions(QAbstractButton& button, const QStringList& captions) {
    new CaptionWidth(button, captions);
}

void HoldWidthAcrossCaptions(QToolBar& toolbar, QAction& action, const QStringList& captions) {
    auto* button = qobject_cast<QAbstractButton*>(toolbar.widgetForAction(&action));
    if (!button)
        return;
    // A toolbar's button shows its action's text without the mark of a shortcut.
    QStringList shown;
    QAction probe;
    for (const QString& caption : captions) {
        probe.setText(caption);
        shown << probe.iconText();
    }
    HoldWidthAcrossCaptions(*button, shown);
}

} // namespace calvora
