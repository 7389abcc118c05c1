#pragma once
// Draws the video windows of IP calls as their properties say: docked into a box of the dialer
// window at their place and size, or floating as windows of their own with their caption, shown
// while they are visible. The other party's window shows a test pattern (the simulated lines carry
// no pictures); the own camera's shows the first camera, or a test pattern where there is none.
#include "platform/tapi/VideoWindow.h"

#include <QImage>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace calvora {

namespace qtmedia {
class Camera;
}

class VideoWindowView : public QWidget {
    Q_OBJECT
public:
    VideoWindowView(tapi::VideoWindow* window, const QMap<quintptr, QPointer<QWidget>>& boxes,
                    QWidget* floatingOwner, const QImage* cameraFrame);
    tapi::VideoWindow* window() const { return m_window; }
    // Re-reads the window's properties: owner, place, size, caption and visibility.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeBesideOwner();
    QPointer<tapi::VideoWindow> m_window;
    const QMap<quintptr, QPointer<QWidget>>& m_boxes;
    QPointer<QWidget> m_floatingOwner;
    const QImage* m_cameraFrame;
};

class VideoWindowViews : public QObject {
    Q_OBJECT
public:
    // Floating windows belong to `floatingOwner` and close with it.
    explicit VideoWindowViews(QWidget* floatingOwner);
    ~VideoWindowViews() override;
    // A box that video windows dock into, by its handle.
    tapi::VideoBox addBox(QWidget* box);
    tapi::VideoBox box(QWidget* box) const;

private:
    void created(tapi::VideoWindow* window);
    void startCamera();

    QWidget* m_floatingOwner;
    QMap<quintptr, QPointer<QWidget>> m_boxes;
    QImage m_cameraFrame;
    std::unique_ptr<qtmedia::Camera> m_camera;
};

} // namespace calvora
