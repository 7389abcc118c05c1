#pragma once
// The program's style: the platform's own, except that each standard icon (a toolbar's overflow
// arrow, a window's title buttons) is loaded once and shared. The base style reads its icon files
// anew for every toolbar and window, and every script window has both.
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
