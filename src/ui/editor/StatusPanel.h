#pragma once
// A sunken panel of a status bar showing one line of text. Its size never follows the text: the
// line's status changes many times a call, and a label would lay out the whole window each time.
#include <QFrame>
#include <QString>

namespace calvora {

class StatusPanel : public QFrame {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace calvora
