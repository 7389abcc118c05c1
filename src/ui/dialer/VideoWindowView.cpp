/*
 * Shows the video windows of IP calls. VideoWindowViews hears of every new tapi VideoWindow and
 * makes one VideoWindowView for it. That view re-reads the window on each change: it docks into
 * the box widget whose handle the window names as owner, or else floats as a top-level window
 * under the floating owner. Views read the box map and the last camera frame by reference from the
 * VideoWindowViews that made them. The camera starts only once a window first asks for the own
 * camera picture.
 */
#include "ui/dialer/VideoWindowView.h"

#include "platform/tapi/TapiConstants.h"
#include "ui/common/QtMediaLoader.h"

#include <QPainter>

namespace calvora {

using tapi::VideoWindow;

namespace {

// Colour bars with a caption, for a picture that is not there.
void PaintTestPattern(QPainter& p, const QRect& r, const QString& caption) {
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // The +1 makes seven bars always reach the right edge despite integer division: a width of 100
    // gives bars 15 wide covering 105, and the excess is clipped.
    const int w = r.width() / 7 + 1;
    for (int i = 0; i < 7; ++i)
        p.fillRect(r.x() + i * w, r.y(), w, r.height(), bars[i]);
    // A 22-pixel caption strip whose last row is r.bottom(), so bottom() - 21 is its first row.
    const QRect band(r.x(), r.bottom() - 21, r.width(), 22);
    p.fillRect(band, Qt::black);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, caption);
}

} // namespace

VideoWindowView::VideoWindowView(VideoWindow* window, const QMap<quintptr, QPointer<QWidget>>& boxes,
                                 QWidget* floatingOwner, const QImage* cameraFrame)
    : QWidget(floatingOwner), m_window(window), m_boxes(boxes), m_floatingOwner(floatingOwner),
      m_cameraFrame(cameraFrame) {
    setObjectName(QStringLiteral("VideoWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &VideoWindow::changed, this, &VideoWindowView::follow);
    // Once the call window is gone the view deletes itself; until then the QPointer m_window reads
    // null, which follow() and paintEvent() check.
    connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void VideoWindowView::follow() {
    if (!m_window)
        return;
    // The owner handle is the widget address that addBox stored. An unknown handle, or a box
    // widget that has since been destroyed (null QPointer), makes the view float.
    QWidget* box = m_boxes.value(m_window->Owner());
    if (box) {
        // setParent hides a widget, so the view is re-parented only when it actually moves; the
        // setVisible below restores the window's visibility.
        if (parentWidget() != box || isWindow())
            setParent(box, Qt::Widget);
        setGeometry(m_window->Left(), m_window->Top(), m_window->Width(), m_window->Height());
    } else {
        // Floating views take only their size from the window, not Left/Top, so where the user
        // drags them is kept.
        if (!isWindow())
            setParent(m_floatingOwner, Qt::Window);
        resize(m_window->Width(), m_window->Height());
        // Checked before setVisible, so placement happens only when a hidden view becomes shown.
        if (m_window->Visible() && !isVisible())
            placeBesideOwner();
    }
    setWindowTitle(m_window->Caption());
    setVisible(m_window->Visible());
    update();
}

void VideoWindowView::placeBesideOwner() {
    // A new floating picture opens beside the dialer window, below the ones already there.
    if (!m_floatingOwner)
        return;
    // Example: the owner's top-right at (500,100) and another visible floating view whose frame
    // ends at y 340 gives (508,348).
    QPoint at = m_floatingOwner->frameGeometry().topRight() + QPoint(8, 0);
    for (const VideoWindowView* other : m_floatingOwner->findChildren<VideoWindowView*>())
        if (other != this && other->isWindow() && other->isVisible())
            at.setY(std::max(at.y(), other->frameGeometry().bottom() + 8));
    move(at);
}

void VideoWindowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool camera = m_window && m_window->picture() == VideoWindow::Picture::OwnCamera;
    // Before the first camera frame arrives, the image is null and the test pattern with "My
    // Camera" shows instead.
    if (camera && m_cameraFrame && !m_cameraFrame->isNull())
        p.drawImage(rect(), *m_cameraFrame);
    else if (m_window && m_window->picture() != VideoWindow::Picture::None)
        PaintTestPattern(p, rect(), camera ? QStringLiteral("My Camera") : QStringLiteral("Other Party"));
    else
        p.fillRect(rect(), Qt::black);
    // The border is drawn only while docked; a floating view has its window frame.
    if (m_window && (m_window->WindowStyle() & tapi::WS_BORDER) && !isWindow()) {
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

VideoWindowViews::VideoWindowViews(QWidget* floatingOwner)
    : QObject(floatingOwner), m_floatingOwner(floatingOwner) {
    connect(&tapi::VideoWindows::instance(), &tapi::VideoWindows::created, this, &VideoWindowViews::created);
}

VideoWindowViews::~VideoWindowViews() = default;

tapi::VideoBox VideoWindowViews::addBox(QWidget* box) {
    // The key is the widget's own address, the same handle returned in the VideoBox for calls to
    // name as owner.
    m_boxes.insert(quintptr(box), box);
    return this->box(box);
}

tapi::VideoBox VideoWindowViews::box(QWidget* box) const {
    return {quintptr(box), box->width(), box->height()};
}

void VideoWindowViews::created(VideoWindow* window) {
    // The view is parented to the floating owner or a box, not to this object, and deletes itself
    // with its window.
    new VideoWindowView(window, m_boxes, m_floatingOwner, &m_cameraFrame);
    // The camera runs from the first preview on; its frames repaint the views.
    connect(window, &VideoWindow::changed, this, [this, window] {
        if (window->picture() == VideoWindow::Picture::OwnCamera)
            startCamera();
    });
}

void VideoWindowViews::startCamera() {
    // Without Qt Multimedia, as without a camera, the window keeps its test pattern.
    if (m_camera)
        return;
    const qtmedia::Factories* module = QtMediaLoader::program().table();
    if (!module)
        return;
    std::unique_ptr<qtmedia::Camera> camera = module->camera();
    const bool started = camera->start([this](const QImage& frame) {
        m_cameraFrame = frame;
        for (VideoWindowView* view : m_floatingOwner->findChildren<VideoWindowView*>())
            view->update();
    });
    // A camera that fails to start is dropped, so the next own-camera change tries again.
    if (started)
        m_camera = std::move(camera);
}

} // namespace calvora
