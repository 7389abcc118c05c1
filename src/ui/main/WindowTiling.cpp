#include "ui/main/WindowTiling.h"

#include <algorithm>

namespace calvora {

QList<QRect> TiledWindowPlaces(const QSize& area, const QList<QSize>& minimums, Qt::Orientation orientation,
                               int stride) {
    // Worked out along the direction the windows follow each other, and across it.
    const bool sideBySide = orientation == Qt::Vertical;
    const auto along = [sideBySide](const QSize& s) { return sideBySide ? s.width() : s.height(); };
    const auto across = [sideBySide](const QSize& s) { return sideBySide ? s.height() : s.width(); };
    const int n = int(minimums.size());
    if (n == 0)
        return {};
    const int length = along(area);
    const auto shareStart = [length, n](int i) { return length * i / n; };

    bool fits = true;
    for (int i = 0; i < n; ++i)
        fits = fits && shareStart(i + 1) - shareStart(i) >= along(minimums[i]);
    // Overlapping: the last window ends at the far edge where it can, the others spread evenly.
    const int share = length / n;
    const int last = std::max(share, along(minimums.last()));
    const int step = n > 1 ? std::max(stride, (length - last) / (n - 1)) : 0;
    // Overlapping side by side, each window also starts a stride lower than the one before, so
    // that the next one leaves its whole title bar showing.
    const int lower = !fits && sideBySide ? stride : 0;

    QList<QRect> places;
    for (int i = 0; i < n; ++i) {
        const int start = fits ? shareStart(i) : i * step;
        const int size = fits ? shareStart(i + 1) - start : std::max(share, along(minimums[i]));
        const int breadth = std::max(across(area) - (n - 1) * lower, across(minimums[i]));
        places << (sideBySide ? QRect(start, i * lower, size, breadth) : QRect(0, start, breadth, size));
    }
    return places;
}

} // namespace calvora
