#include "ui/common/SharedIconStyle.h"

namespace calvora {

QIcon SharedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const {
    // An icon asked for with an option may depend on it (its state, its palette): not shared.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    auto found = m_icons.constFind(int(standardIcon));
    if (found == m_icons.constEnd())
        found = m_icons.insert(int(standardIcon), QProxyStyle::standardIcon(standardIcon, nullptr, widget));
    return *found;
}

} // namespace calvora
