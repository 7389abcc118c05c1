/*
 * Supplies the standard icons of the program's style. A few are painted here from line glyphs and
 * the rest come from the base style. Each is cached under its enum value, so it is made once:
 * standardIcon looks in the cache first, drawn picks a glyph, and drawnIcon renders it at both
 * sizes.
 */
#include "ui/common/SharedIconStyle.h"

#include "ui/common/ActionIcons.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <functional>

namespace calvora {

namespace {

// Both pixmaps go into one QIcon, which picks the nearer size when asked for a size.
constexpr int kSizes[] = {16, 32};

// A glyph drawn in dark grey in a 16-unit square, at the sizes a title bar and a toolbar use.
QIcon drawnIcon(const std::function<void(QPainter&)>& glyph) {
    QIcon icon;
    for (const int size : kSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Glyphs are laid out in 16 units: at 32 pixels the scale is 2, so a point at 4 lands at
        // 8, and the 1.6 pen is 3.2 pixels wide.
        p.scale(size / 16.0, size / 16.0);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        glyph(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon drawn(QStyle::StandardPixmap which) {
    switch (which) {
    case QStyle::SP_TitleBarMenuButton:
        // The window menu button shows the program's script action icon rather than a drawn glyph.
        return ActionIcon(QStringLiteral("script"));
    case QStyle::SP_TitleBarMinButton:
        return drawnIcon([](QPainter& p) { p.drawLine(QPointF(4, 11.5), QPointF(12, 11.5)); });
    case QStyle::SP_TitleBarMaxButton:
        return drawnIcon([](QPainter& p) { p.drawRect(QRectF(4, 4, 8, 8)); });
    case QStyle::SP_TitleBarNormalButton:
        return drawnIcon([](QPainter& p) {
            p.drawRect(QRectF(3.5, 6, 6.5, 6.5));
            p.drawPolyline(QPolygonF(
                {QPointF(6, 6), QPointF(6, 3.5), QPointF(12.5, 3.5), QPointF(12.5, 10), QPointF(10, 10)}));
        });
    case QStyle::SP_TitleBarCloseButton:
        return drawnIcon([](QPainter& p) {
            p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
            p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
        });
    case QStyle::SP_ToolBarHorizontalExtensionButton:
        return drawnIcon([](QPainter& p) {
            p.drawPolyline(QPolygonF({QPointF(4, 4.5), QPointF(7, 8), QPointF(4, 11.5)}));
            p.drawPolyline(QPolygonF({QPointF(9, 4.5), QPointF(12, 8), QPointF(9, 11.5)}));
        });
    case QStyle::SP_ToolBarVerticalExtensionButton:
        return drawnIcon([](QPainter& p) {
            p.drawPolyline(QPolygonF({QPointF(4.5, 4), QPointF(8, 7), QPointF(11.5, 4)}));
            p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(8, 12), QPointF(11.5, 9)}));
        });
    default:
        // A null icon sends standardIcon to the base style.
        return QIcon();
    }
}

} // namespace

QIcon SharedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    auto found = m_icons.constFind(int(standardIcon));
    if (found != m_icons.constEnd())
        return *found;
    QIcon icon = drawn(standardIcon);
    if (icon.isNull()) {
        // Any other icon asked for with an option may depend on it (its state, its palette): not
        // shared.
        if (option)
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        // Reached only when option is null, so the cached icon depends on no caller's option; the
        // first caller's widget still reaches the base style.
        icon = QProxyStyle::standardIcon(standardIcon, nullptr, widget);
    }
    // QHash::insert returns an iterator to the stored icon. A drawn icon is cached even when an
    // option came with the request.
    return *m_icons.insert(int(standardIcon), icon);
}

} // namespace calvora
