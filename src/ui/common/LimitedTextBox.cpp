#include "ui/common/LimitedTextBox.h"

#include "ui/common/DialogParts.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace calvora {

namespace {

// How many characters the key puts in the box as the box itself would take it: Return and Enter a
// line break, a key whose text is printable (or a tab) that text; every other key edits or moves.
// Control with a key is a shortcut (select all, copy, cut, undo) whatever text the keyboard gives it.
qsizetype typedLength(const QKeyEvent& key) {
    const Qt::KeyboardModifiers held = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return held == Qt::NoModifier ? 1 : 0;
    if (held & Qt::ControlModifier)
        return 0;
    const QString text = key.text();
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')) ? text.size() : 0;
}

// The first `length` characters, without splitting a character made of two.
QString firstChars(const QString& text, qsizetype length) {
    if (length <= 0)
        return QString();
    if (length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

} // namespace

LimitedTextBox::LimitedTextBox(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength) {}

void LimitedTextBox::setText(const QString& text) {
    QString held = text;
    held.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(firstChars(held, m_maxLength));
}

qsizetype LimitedTextBox::room() const {
    const QTextCursor cursor = textCursor();
    const qsizetype held = document()->characterCount() - 1;
    return m_maxLength - held + (cursor.selectionEnd() - cursor.selectionStart());
}

QString LimitedTextBox::fitting(QString text) const {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return firstChars(text, room());
}

void LimitedTextBox::keyPressEvent(QKeyEvent* event) {
    const qsizetype typed = typedLength(*event);
    if (typed == 0 || typed <= room()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A repeated key may carry several characters: what fits goes in, the rest is refused.
    if (typed > 1 && room() > 0 && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QKeyEvent cut(event->type(), event->key(), event->modifiers(), firstChars(event->text(), room()),
                      event->isAutoRepeat());
        QPlainTextEdit::keyPressEvent(&cut);
    }
    event->accept();
}

void LimitedTextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const QString fits = fitting(commit);
    if (fits == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

// Every paste, the middle button's included, and every drop come here.
void LimitedTextBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    QMimeData fits;
    fits.setText(fitting(source->text()));
    if (!fits.text().isEmpty())
        QPlainTextEdit::insertFromMimeData(&fits);
}

void LimitedTextBox::answerAsCopy(QDropEvent* event) const {
    if (!DraggedFromWithin(*event, this) && event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}

void LimitedTextBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakesAsCopy(*event, this))
        return event->ignore();
    QPlainTextEdit::dragEnterEvent(event);
    answerAsCopy(event);
}

void LimitedTextBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakesAsCopy(*event, this))
        return event->ignore();
    QPlainTextEdit::dragMoveEvent(event);
    answerAsCopy(event);
}

void LimitedTextBox::dropEvent(QDropEvent* event) {
    if (!TakesAsCopy(*event, this))
        return event->ignore();
    QPlainTextEdit::dropEvent(event);
    answerAsCopy(event);
}

} // namespace calvora
