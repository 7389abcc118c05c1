#pragma once
// A box of several lines that holds at most a given number of characters, a line break counting as
// one (or two, as its owner says), whichever way text enters: typed, pasted (Ctrl+V, Shift+Insert,
// its menu), the middle button's paste of the X selection, a drop, or text the program puts there.
// What would go past the length is cut off; at its length the box refuses only what would add
// characters, so select all, copy, cut, Delete, Backspace, undo and the moving keys still work. Text
// dragged here from elsewhere is taken as a copy, so the box it came from keeps what this one could
// not take.
#include <QPlainTextEdit>

namespace calvora {

class LimitedTextBox : public QPlainTextEdit {
public:
    // What a line break counts: the one character the box holds, or the two (CR LF) of a text its
    // owner sends as it was typed.
    enum class LineBreak { OneCharacter, TwoCharacters };
    explicit LimitedTextBox(int maxLength, QWidget* parent = nullptr,
                            LineBreak lineBreak = LineBreak::OneCharacter);
    int maxLength() const { return m_maxLength; }
    // The box's whole text, cut to the length.
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Characters that may still go in where the cursor is, its selection given up.
    qsizetype room() const;
    // `text` as the box holds it (line breaks of any kind as one), cut to what fits.
    QString fitting(QString text) const;
    // How much of the length `text` takes, its line breaks held as "\n" or U+2029.
    qsizetype weight(const QString& text) const;
    // The first characters of `text` that take at most `length`, no character of two split.
    QString firstChars(const QString& text, qsizetype length) const;
    // A drag from another box is answered as a copy.
    void answerAsCopy(QDropEvent* event) const;

    int m_maxLength;
    LineBreak m_lineBreak;
};

} // namespace calvora
