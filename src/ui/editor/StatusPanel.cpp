/*
 * Draws a status-bar panel of fixed height. setText stores the text and repaints only the contents
 * area. paintEvent draws the frame, then the text, left-aligned and cut with an ellipsis to fit.
 * The size hints make room for about twelve average characters and never grow with the text.
 */
#include "ui/editor/StatusPanel.h"

#include <QPainter>

namespace calvora {

namespace {
constexpr int kTextMargin = 2;
constexpr int kHintChars = 12;
} // namespace

StatusPanel::StatusPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // An ignored width lets the layout give the panel any width. The fixed height stays at
    // sizeHint's height.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Drawn whole by itself: a new text does not make the windows under it draw themselves too.
    setAutoFillBackground(true);
}

void StatusPanel::setText(const QString& text) {
    // An unchanged text skips the repaint.
    if (text == m_text)
        return;
    m_text = text;
    update(contentsRect());
}

QSize StatusPanel::sizeHint() const {
    const int frame = 2 * frameWidth();
    return {frame + 2 * kTextMargin + kHintChars * fontMetrics().averageCharWidth(),
            frame + 2 * kTextMargin + fontMetrics().height()};
}

QSize StatusPanel::minimumSizeHint() const {
    // The width can fall to the frame alone, so the panel may shrink until no text shows. The
    // height never drops below one text line.
    return {2 * frameWidth(), sizeHint().height()};
}

void StatusPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The margin is taken only on the left and right; the text is centred in the full contents
    // height.
    const QRect area = contentsRect().adjusted(kTextMargin, 0, -kTextMargin, 0);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, area.width()));
}

} // namespace calvora
