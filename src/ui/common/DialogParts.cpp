#include "ui/common/DialogParts.h"

#include "base/DialKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

// What a key types into the box: its printable characters, Backspace as code 8 and the clipboard
// keys as their control characters; Return types a line break only in a box of several lines. Every
// other key types nothing and goes to the box as it is: Tab and Escape move the focus or act on the
// window, and the editing keys (select all, undo, redo, Delete, Home, End, the arrows) edit as in
// every other box.
QString typedText(const QKeyEvent& key, const QObject* box) {
    if (key.matches(QKeySequence::Paste))
        return QString(QChar(22));
    if (key.matches(QKeySequence::Copy))
        return QString(QChar(3));
    if (key.matches(QKeySequence::Cut))
        return QString(QChar(24));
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

class TypedKeyFilter : public QObject {
public:
    TypedKeyFilter(const std::function<bool(QChar)>& accept, QObject* parent)
        : QObject(parent), m_accept(accept) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        for (const QChar c : typedText(*static_cast<QKeyEvent*>(event), watched))
            if (!m_accept(c))
                return true;
        return false;
    }

private:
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
    // Tab leaves a box of several lines as it leaves every other box.
    if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        lines->setTabChangesFocus(true);
}

void AcceptTypedKeys(QWidget* box, const QString& allowed) {
    AcceptTypedKeys(box, [allowed](QChar c) { return c == QChar(8) || allowed.contains(c); });
}

void AcceptDialKeys(QWidget* box) {
    AcceptTypedKeys(box, [](QChar c) { return c == QChar(8) || IsDialKey(c); });
}

} // namespace calvora
