#include "ui/common/DialogParts.h"

#include "base/DialKeys.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace calvora {

namespace {

// What a key types into the box: its printable characters, and Backspace as code 8; Return types a
// line break only in a box of several lines. Every other key types nothing and goes to the box as it
// is: Tab and Escape move the focus or act on the window, and the editing keys (copy, cut, select
// all, undo, redo, Delete, Home, End, the arrows) edit as in every other box. Paste is not a key
// typed: the filter puts in what the clipboard holds of the characters the box takes.
QString typedText(const QKeyEvent& key, const QObject* box) {
    switch (key.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return qobject_cast<const QPlainTextEdit*>(box) ? QString(QChar(13)) : QString();
    default:
        break;
    }
    // Control with a letter is a shortcut whatever text the keyboard gives it, as the box itself
    // takes it.
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::ShiftModifier))
        return QString();
    QString typed;
    for (const QChar c : key.text())
        if (c.isPrint())
            typed += c;
    return typed;
}

// The box text goes into: an editable drop-down box's own line edit, the box of several lines a
// mouse click on its text area is for.
QWidget* EditedBox(QObject* watched) {
    if (auto* combo = qobject_cast<QComboBox*>(watched))
        return combo->lineEdit();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(watched->parent()); lines && lines->viewport() == watched)
        return lines;
    return qobject_cast<QWidget*>(watched);
}

// Hands drag events on to the box with the text it takes, answering a drag from another box as a
// copy: a box that takes less than what is dragged must not have it taken away from where it came.
class DropTaker : public QObject {
public:
    using QObject::QObject;

protected:
    // True when the event was answered here; `text` is what the box is handed as dragged.
    bool handOn(QObject* watched, QDropEvent& event, const QString& text) {
        QWidget* box = EditedBox(watched);
        const bool copy = !DraggedFromWithin(event, box);
        if (copy && !(event.possibleActions() & Qt::CopyAction)) {
            event.ignore();
            return true;
        }
        QMimeData data;
        data.setText(text);
        const Qt::DropActions actions = copy ? Qt::DropActions(Qt::CopyAction) : event.possibleActions();
        std::unique_ptr<QDropEvent> handed;
        if (event.type() == QEvent::DragEnter)
            handed = std::make_unique<QDragEnterEvent>(event.position().toPoint(), actions, &data,
                                                       event.buttons(), event.modifiers());
        else if (event.type() == QEvent::DragMove)
            handed = std::make_unique<QDragMoveEvent>(event.position().toPoint(), actions, &data,
                                                      event.buttons(), event.modifiers());
        else
            handed = std::make_unique<QDropEvent>(event.position(), actions, &data, event.buttons(),
                                                  event.modifiers());
        if (!copy)
            handed->setDropAction(event.dropAction());
        m_forwarding = true;
        QCoreApplication::sendEvent(watched, handed.get());
        m_forwarding = false;
        event.setDropAction(copy ? Qt::CopyAction : handed->dropAction());
        event.setAccepted(handed->isAccepted());
        return true;
    }

    // A drag event handed on to the box comes through its filters again.
    bool m_forwarding = false;
};

// Drops into a box that holds a limited length are taken as copies.
class CopyDropFilter : public DropTaker {
public:
    using DropTaker::DropTaker;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto& drag = static_cast<QDropEvent&>(*event);
            if (m_forwarding || DraggedFromWithin(drag, EditedBox(watched)))
                return false;
            return handOn(watched, drag, drag.mimeData()->text());
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

class TypedKeyFilter : public DropTaker {
public:
    TypedKeyFilter(const std::function<bool(QChar)>& accept, QObject* parent)
        : DropTaker(parent), m_accept(accept) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ContextMenu:
            return showMenu(EditedBox(watched), static_cast<QContextMenuEvent&>(*event));
        case QEvent::MouseButtonRelease:
            // A drop-down box's line edit has a filter of its own; the box's arrow pastes nothing.
            return !qobject_cast<QComboBox*>(watched) &&
                   pasteSelection(EditedBox(watched), static_cast<const QMouseEvent&>(*event));
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return drop(watched, static_cast<QDropEvent&>(*event));
        case QEvent::KeyPress:
            break;
        default:
            return QObject::eventFilter(watched, event);
        }
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.matches(QKeySequence::Paste)) {
            paste(EditedBox(watched), QGuiApplication::clipboard()->text());
            return true;
        }
        for (const QChar c : typedText(key, watched))
            if (!m_accept(c))
                return true;
        return false;
    }

private:
    // The box's own menu, its Paste going through the filter.
    bool showMenu(QWidget* box, const QContextMenuEvent& event) {
        QMenu* menu = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(box))
            menu = line->createStandardContextMenu();
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
            menu = lines->createStandardContextMenu(event.pos());
        if (!menu)
            return false;
        // A line edit names none of its menu's commands: its Paste is the one captioned as it
        // captions it.
        const QString pasteCaption = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-paste") ||
                (!action->isSeparator() && action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption)) {
                QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
                const QPointer<QWidget> target(box);
                connect(action, &QAction::triggered, this, [this, target] {
                    if (target)
                        paste(target, QGuiApplication::clipboard()->text());
                });
            }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event.globalPos());
        return true;
    }

    // The middle button pastes the text selected in any program (the X selection) where it is let
    // go, as the box itself would, through the filter.
    bool pasteSelection(QWidget* box, const QMouseEvent& click) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (click.button() != Qt::MiddleButton || !clipboard->supportsSelection())
            return false;
        const QPoint at = click.position().toPoint();
        // A line edit's cursor went where the button was pressed.
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            if (line->isReadOnly() || !line->rect().contains(at))
                return false;
        } else if (auto* lines = qobject_cast<QPlainTextEdit*>(box)) {
            if (lines->isReadOnly())
                return false;
            lines->setTextCursor(lines->cursorForPosition(at));
        } else {
            return false;
        }
        paste(box, clipboard->text(QClipboard::Selection));
        return true;
    }

    // Text dragged over the box is taken where it holds a character the box takes, and dropped as
    // those characters alone: the box itself then places them where they fall (and moves them when
    // they came from the box; from elsewhere they are copied).
    bool drop(QObject* watched, QDropEvent& event) {
        if (m_forwarding)
            return false;
        const QString taken = takenOf(event.mimeData()->text(), EditedBox(watched));
        if (taken.isEmpty()) {
            event.ignore();
            return true;
        }
        return handOn(watched, event, taken);
    }

    // The characters of `text` the box takes; a line break counts as Return.
    QString takenOf(const QString& text, QWidget* box) const {
        const bool severalLines = qobject_cast<QPlainTextEdit*>(box);
        QString taken;
        for (const QChar c : text) {
            const bool lineBreak = c == QLatin1Char('\n');
            if ((c.isPrint() || (severalLines && lineBreak)) && m_accept(lineBreak ? QChar(13) : c))
                taken += c;
        }
        return taken;
    }

    // What the box takes of `text`, at its cursor, as if typed one after the other.
    void paste(QWidget* box, const QString& text) {
        const QString taken = takenOf(text, box);
        if (taken.isEmpty())
            return;
        if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
            lines->insertPlainText(taken);
        else if (auto* line = qobject_cast<QLineEdit*>(box))
            line->insert(taken);
    }

    std::function<bool(QChar)> m_accept;
};

class EscapeFilter : public QObject {
public:
    EscapeFilter(QPushButton* cancel, QObject* parent) : QObject(parent), m_cancel(cancel) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        if (m_cancel->isVisible() && m_cancel->isEnabled())
            m_cancel->click();
        return true;
    }

private:
    QPushButton* m_cancel;
};

// Return on a list's current row opens it.
class RowReturnFilter : public QObject {
public:
    RowReturnFilter(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> open)
        : QObject(list), m_list(list), m_open(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_list->currentItem())
            return QObject::eventFilter(watched, event);
        m_open(m_list->currentItem());
        return true;
    }

private:
    QTreeWidget* m_list;
    std::function<void(QTreeWidgetItem*)> m_open;
};

// Chooses the part of a time box (hours, minutes) a click or Home or End lands in, as Tab does.
class TimePartFilter : public QObject {
public:
    explicit TimePartFilter(QDateTimeEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The click has placed the cursor by the time the button comes up; a drag keeps what it chose.
        if (event->type() == QEvent::MouseButtonRelease && watched != m_box) {
            if (!static_cast<QLineEdit*>(watched)->hasSelectedText())
                m_box->setSelectedSection(m_box->currentSection());
            return false;
        }
        if (event->type() != QEvent::KeyPress || watched != m_box)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if ((key.key() != Qt::Key_Home && key.key() != Qt::Key_End) ||
            (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        m_box->setSelectedSection(
            m_box->sectionAt(key.key() == Qt::Key_Home ? 0 : m_box->sectionCount() - 1));
        return true;
    }

private:
    QDateTimeEdit* m_box;
};

// Takes no room while it has nothing to say, so the window looks as before until it does.
class Notice : public QLabel {
public:
    QSize sizeHint() const override { return text().isEmpty() ? QSize(0, 0) : QLabel::sizeHint(); }
    QSize minimumSizeHint() const override {
        return text().isEmpty() ? QSize(0, 0) : QLabel::minimumSizeHint();
    }
    int heightForWidth(int width) const override {
        return text().isEmpty() ? 0 : QLabel::heightForWidth(width);
    }
};

} // namespace

QPushButton* NamedButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* NoticeLabel(const char* name) {
    auto* notice = new Notice;
    notice->setObjectName(QString::fromLatin1(name));
    notice->setWordWrap(true);
    // A wrapping label still asks for the width of a long line; ignoring that leaves the window's
    // width to the rest of it, and the text takes more lines instead.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    notice->setSizePolicy(policy);
    return notice;
}

QHBoxLayout* WithButtonColumn(QWidget* main, std::initializer_list<QPushButton*> buttons) {
    auto* side = new QVBoxLayout;
    for (QPushButton* b : buttons)
        side->addWidget(b);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(main, 1);
    row->addLayout(side);
    return row;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

void EscapePresses(QDialog* dialog, QPushButton* cancel) {
    dialog->installEventFilter(new EscapeFilter(cancel, dialog));
}

void OpenRowsOf(QTreeWidget* list, const std::function<void(QTreeWidgetItem*)>& open) {
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                     [open](QTreeWidgetItem* item) { open(item); });
    list->installEventFilter(new RowReturnFilter(list, open));
}

void OpenRowsOfList(QDialog* dialog, QTreeWidget* list, QPushButton* cancel,
                    const std::function<void(QTreeWidgetItem*)>& open) {
    OpenRowsOf(list, open);
    cancel->setAutoDefault(false);
    EscapePresses(dialog, cancel);
}

QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& ok) {
    auto* okButton = NamedButton(okName, "&Ok", dialog);
    auto* cancelButton = NamedButton(cancelName, "&Cancel", dialog);
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    EscapePresses(dialog, cancelButton);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
}

void AcceptTypedKeys(QWidget* box, const std::function<bool(QChar)>& accept) {
    box->installEventFilter(new TypedKeyFilter(accept, box));
    // An editable drop-down box takes the keyboard's keys itself and hands them to its line edit
    // directly, past any filter there; keys sent to the line edit alone come in through it.
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(new TypedKeyFilter(accept, combo->lineEdit()));
    if (auto* lines = qobject_cast<QPlainTextEdit*>(box)) {
        // Its menu is asked for on its text area, which hands the request to the box past the box's
        // filters.
        lines->viewport()->installEventFilter(new TypedKeyFilter(accept, lines->viewport()));
        // Tab leaves a box of several lines as it leaves every other box.
        lines->setTabChangesFocus(true);
    }
}

void AcceptTypedKeys(QWidget* box, const QString& allowed) {
    AcceptTypedKeys(box, [allowed](QChar c) { return c == QChar(8) || allowed.contains(c); });
}

void HoldAtMost(QLineEdit* box, int length) {
    box->setMaxLength(length);
    box->installEventFilter(new CopyDropFilter(box));
}

bool DraggedFromWithin(const QDropEvent& event, const QWidget* box) {
    const auto* source = qobject_cast<const QWidget*>(event.source());
    return source && box && (source == box || box->isAncestorOf(source));
}

bool TakesAsCopy(const QDropEvent& event, const QWidget* box) {
    return DraggedFromWithin(event, box) || (event.possibleActions() & Qt::CopyAction);
}

void TypeOverTimeParts(QDateTimeEdit* box) {
    auto* filter = new TimePartFilter(box);
    box->installEventFilter(filter);
    box->findChild<QLineEdit*>()->installEventFilter(filter);
}

void AcceptDialKeys(QWidget* box) {
    AcceptTypedKeys(box, [](QChar c) { return c == QChar(8) || IsDialKey(c); });
}

} // namespace calvora
