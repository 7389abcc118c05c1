#pragma once
// The program's style: the platform's own, except for its standard icons. Each is made once and
// shared (the base style makes it anew for every toolbar and window, and every script window has
// both), and the few the windows show at start-up (a window's title buttons, a toolbar's overflow
// arrow) are drawn here: reading them from the style's image files loads every image format
// plugin on the way to the lines answering.
#include <QHash>
#include <QProxyStyle>

namespace calvora {

class SharedIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QHash<int, QIcon> m_icons;
};

} // namespace calvora
