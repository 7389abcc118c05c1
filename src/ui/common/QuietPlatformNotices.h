#pragma once
// Qt's platform plugins say of some requests that they cannot do them. Without a display (the
// offscreen platform) a window has nowhere to be raised and no window manager to hear its size
// hints: "This plugin does not support raise()" and "… propagateSizeHints()" come at every start
// and tell the user nothing. Those two, on that platform alone, are kept off the error output;
// every other message goes on as it would have.
#include <QtGlobal>

namespace calvora {

class QuietPlatformNotices {
public:
    // Quiet from here on, passing everything else to the handler installed before.
    QuietPlatformNotices();
    // The handler before it is installed again.
    ~QuietPlatformNotices();
    QuietPlatformNotices(const QuietPlatformNotices&) = delete;
    QuietPlatformNotices& operator=(const QuietPlatformNotices&) = delete;

private:
    QtMessageHandler m_outer = nullptr;
};

} // namespace calvora
