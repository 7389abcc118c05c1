#pragma once
// Windows rendered to PNG files in the build folder's "screenshots" folder, for a reviewer to look
// at, and the checks of what such a picture must show.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace calvora::test {

inline QString shotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots/";
    QDir().mkpath(folder);
    return QDir::cleanPath(folder) + '/';
}

// The window shown and drawn as the screen shows it, saved as `name`.png.
inline QImage picture(QWidget& w, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    const QString path = shotFolder() + name + ".png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return image;
}

// Saves the window's picture and checks that it shows something besides its background.
inline void shoot(QWidget& w, const QString& name) {
    const QImage image = picture(w, name);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name.toStdString() << " looks empty";
}

// Where `part` lies in the picture of `window`.
inline QRect areaIn(const QImage& image, const QWidget& window, const QWidget& part, QRect inPart = {}) {
    if (inPart.isNull())
        inPart = part.rect();
    const qreal scale = image.devicePixelRatio();
    const QRect area(part.mapTo(&window, inPart.topLeft()), inPart.size());
    return QRect((area.topLeft().toPointF() * scale).toPoint(), (area.size().toSizeF() * scale).toSize());
}

// Something is drawn in `area` of the picture (a caption, a frame, a row's text): it is not one
// plain colour. A control left out, hidden, empty or painted over leaves its area plain.
inline bool drawnIn(const QImage& image, const QRect& area) {
    if (area.isEmpty() || !image.rect().contains(area))
        return false;
    const QRgb first = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// The picture is the whole of `window` and shows `part`: shown, inside the picture and drawn.
inline void expectDrawn(const QImage& image, const QWidget& window, const QWidget& part) {
    const std::string name = part.objectName().toStdString();
    EXPECT_EQ(image.size(), (window.size().toSizeF() * image.devicePixelRatio()).toSize());
    EXPECT_TRUE(part.isVisibleTo(&window)) << name << " is hidden";
    EXPECT_TRUE(drawnIn(image, areaIn(image, window, part))) << name << " is not drawn";
}

// The picture of `window` shows each of the controls named, found in `within` (the window itself
// when none is given).
inline void expectShows(const QImage& image, const QWidget& window, const QStringList& controls,
                        const QWidget* within = nullptr) {
    for (const QString& name : controls) {
        const QWidget* part = (within ? within : &window)->findChild<QWidget*>(name);
        if (!part)
            ADD_FAILURE() << "no control " << name.toStdString();
        else
            expectDrawn(image, window, *part);
    }
}

// The picture shows the row of `index` in `list` with its text, inside the list's visible area.
inline void expectRowDrawn(const QImage& image, const QWidget& window, const QAbstractItemView& list,
                           const QModelIndex& index) {
    const QRect inView = list.visualRect(index).intersected(list.viewport()->rect());
    EXPECT_TRUE(drawnIn(image, areaIn(image, window, *list.viewport(), inView)))
        << list.objectName().toStdString() << " row " << index.data().toString().toStdString()
        << " is not drawn";
}

// The picture shows the list and each of its rows down to the last expanded one.
inline void expectRowsDrawn(const QImage& image, const QWidget& window, const QAbstractItemView& list,
                            int expectedRows) {
    expectDrawn(image, window, list);
    const QAbstractItemModel& model = *list.model();
    int rows = 0;
    const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            ++rows;
            expectRowDrawn(image, window, list, index);
            if (list.visualRect(model.index(0, 0, index)).isValid())
                visit(index);
        }
    };
    visit(QModelIndex());
    EXPECT_EQ(rows, expectedRows) << list.objectName().toStdString();
}

} // namespace calvora::test
