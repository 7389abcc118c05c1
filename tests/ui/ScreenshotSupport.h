#pragma once
// Windows rendered to PNG files in the build folder's "screenshots" folder, for a reviewer to look at.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

namespace calvora::test {

inline QString shotFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots/";
    QDir().mkpath(folder);
    return QDir::cleanPath(folder) + '/';
}

// Saves the window's picture and checks that it shows something besides its background.
inline void shoot(QWidget& w, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QImage image = w.grab().toImage();
    const QString path = shotFolder() + name + ".png";
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << name.toStdString() << " looks empty";
}

} // namespace calvora::test
