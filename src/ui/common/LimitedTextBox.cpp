/*
 * Keeps a plain text box within its length by checking every way text enters it. Key presses,
 * input method commits, pastes and drops are each measured against room(), the length left at the
 * cursor with the selection counted as given back. Text that would go past it is cut by
 * firstChars() before the base QPlainTextEdit handler sees it. The LineBreak mode sets how much
 * each line break weighs in every one of these counts.
 */
#include "ui/common/LimitedTextBox.h"

#include "ui/common/DialogParts.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include <algorithm>

namespace calvora {

namespace {

// How many characters the key puts in the box as the box itself would take it: Return and Enter a
// line break (`lineBreak` characters), a key whose text is printable (or a tab) that text; every
// other key edits or moves. Control with a key is a shortcut (select all, copy, cut, undo) whatever
// text the keyboard gives it.
qsizetype typedLength(const QKeyEvent& key, qsizetype lineBreak) {
    // Shift and the keypad flag are ignored, so Shift+Return still counts as a line break and
    // keypad digits still count as text.
    const Qt::KeyboardModifiers held = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return held == Qt::NoModifier ? lineBreak : 0;
    if (held & Qt::ControlModifier)
        return 0;
    const QString text = key.text();
    // Keys with no printable text, such as arrows, Delete and Backspace, weigh 0 and always pass.
    return !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == QLatin1Char('\t')) ? text.size() : 0;
}

bool IsLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator;
}

} // namespace

LimitedTextBox::LimitedTextBox(int maxLength, QWidget* parent, LineBreak lineBreak)
    : QPlainTextEdit(parent), m_maxLength(maxLength), m_lineBreak(lineBreak) {}

qsizetype LimitedTextBox::weight(const QString& text) const {
    if (m_lineBreak == LineBreak::OneCharacter)
        return text.size();
    // In two-character mode each "\n" or U+2029 adds one more, so "a\nb" weighs 4.
    return text.size() + std::count_if(text.cbegin(), text.cend(), IsLineBreak);
}

QString LimitedTextBox::firstChars(const QString& text, qsizetype length) const {
    qsizetype taken = 0, count = 0;
    for (; count < text.size(); ++count) {
        // A line break takes 2 in two-character mode, so for "a\nb" and length 2 the break pushes
        // the total to 3 and only "a" is kept.
        taken += m_lineBreak == LineBreak::TwoCharacters && IsLineBreak(text.at(count)) ? 2 : 1;
        if (taken > length)
            break;
    }
    // If the cut falls right after a high surrogate, that half is dropped too, so a surrogate pair
    // is never split.
    if (count > 0 && count < text.size() && text.at(count - 1).isHighSurrogate())
        --count;
    return text.left(count);
}

void LimitedTextBox::setText(const QString& text) {
    QString held = text;
    // CR LF is replaced before lone CR; the other order would turn each CR LF into two line
    // breaks.
    held.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(firstChars(held, m_maxLength));
}

qsizetype LimitedTextBox::room() const {
    const qsizetype lines = document()->blockCount();
    // characterCount() counts the document's closing paragraph separator, hence the -1. In
    // two-character mode each of the lines-1 breaks adds one more: "ab" and "cd" on two lines give
    // 6-1+1 = 6 held, so a length of 10 leaves room 4, plus the weight of any selection that
    // typing would replace.
    const qsizetype held =
        document()->characterCount() - 1 + (m_lineBreak == LineBreak::TwoCharacters ? lines - 1 : 0);
    return m_maxLength - held + weight(textCursor().selectedText());
}

QString LimitedTextBox::fitting(QString text) const {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return firstChars(text, room());
}

void LimitedTextBox::keyPressEvent(QKeyEvent* event) {
    const qsizetype typed = typedLength(*event, m_lineBreak == LineBreak::TwoCharacters ? 2 : 1);
    // Keys weighing 0 go straight through even in a full box, so editing and moving keys never
    // stop working.
    if (typed == 0 || typed <= room()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A repeated key may carry several characters: what fits goes in, the rest is refused.
    if (typed > 1 && room() > 0 && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        // A copy of the event with its text cut to the room goes to the base handler. A line break
        // is never split this way: it goes in whole or not at all.
        QKeyEvent cut(event->type(), event->key(), event->modifiers(), firstChars(event->text(), room()),
                      event->isAutoRepeat());
        QPlainTextEdit::keyPressEvent(&cut);
    }
    // The original is accepted whether or not part of it went in, so a refused key does not pass
    // on to the parent widget.
    event->accept();
}

void LimitedTextBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    const QString fits = fitting(commit);
    if (fits == commit) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The preedit and its attributes are kept; only the committed text is cut, at the same
    // replacement range.
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

// Every paste, the middle button's included, and every drop come here.
void LimitedTextBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // Only the text goes into the new mime data, so rich content is dropped, and a paste with no
    // room left inserts nothing.
    QMimeData fits;
    fits.setText(fitting(source->text()));
    if (!fits.text().isEmpty())
        QPlainTextEdit::insertFromMimeData(&fits);
}

void LimitedTextBox::answerAsCopy(QDropEvent* event) const {
    // A drop from another widget that was accepted is marked as a copy, so the source does not
    // delete text on a move; drags within the box keep their move.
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
