#pragma once
// The window of a video window terminal (IVideoWindow): its caption, style, owner, place, size and
// visibility as the program sets them. A window with an owner lies inside that box at Left, Top;
// one without floats with its caption. The window layer draws each one as these say, from the
// moment it is created (`VideoWindows::created`).
#include <QObject>
#include <QString>

namespace calvora::tapi {

// A box that a video window can be docked into: its handle (0: none) and size in pixels.
struct VideoBox {
    quintptr handle = 0;
    int width = 0;
    int height = 0;
};

class VideoWindow : public QObject {
    Q_OBJECT
public:
    // What the renderer shows: the other party's picture (a render stream), the own camera (a
    // capture stream), or nothing while the terminal is on no stream.
    enum class Picture { None, OtherParty, OwnCamera };

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { set(m_caption, caption); }
    int32_t WindowStyle() const { return m_style; }
    void setWindowStyle(int32_t style) { set(m_style, style); }
    quintptr Owner() const { return m_owner; }
    void setOwner(quintptr owner) { set(m_owner, owner); }
    int Left() const { return m_left; }
    void setLeft(int left) { set(m_left, left); }
    int Top() const { return m_top; }
    void setTop(int top) { set(m_top, top); }
    int Width() const { return m_width; }
    void setWidth(int width) { set(m_width, width); }
    int Height() const { return m_height; }
    void setHeight(int height) { set(m_height, height); }
    bool AutoShow() const { return m_autoShow; }
    void setAutoShow(bool on) { set(m_autoShow, on); }
    bool Visible() const { return m_visible; }
    void setVisible(bool on) { set(m_visible, on); }

    Picture picture() const { return m_picture; }
    void setPicture(Picture picture) { set(m_picture, picture); }

signals:
    void changed();

private:
    template <typename T> void set(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    QString m_caption = QStringLiteral("ActiveMovie Window");
    int32_t m_style = 0;
    quintptr m_owner = 0;
    int m_left = 0;
    int m_top = 0;
    int m_width = 240;
    int m_height = 180;
    bool m_autoShow = false;
    bool m_visible = false;
    Picture m_picture = Picture::None;
};

// Announces every new video window to whoever draws them.
class VideoWindows : public QObject {
    Q_OBJECT
public:
    static VideoWindows& instance();

signals:
    void created(calvora::tapi::VideoWindow* window);
};

} // namespace calvora::tapi
