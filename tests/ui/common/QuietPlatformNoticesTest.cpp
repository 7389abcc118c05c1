// Without a display, Qt's own words on what the offscreen platform cannot do stay off the error
// output; everything else Qt or the program says goes on.
#include "ui/common/QuietPlatformNotices.h"
#include "support/Environment.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>

using namespace calvora;

namespace {

using QuietPlatformNoticesTest = test::EnvironmentTest;

QStringList heard;

void Hear(QtMsgType, const QMessageLogContext&, const QString& text) {
    heard << text;
}

Q_LOGGING_CATEGORY(platformWords, "qt.qpa.offscreen")

// What a window shown, raised and given a least size makes Qt say, and warnings beside it that must still be
// heard.
void ShowARaisedWindowAndWarn() {
    QWidget window;
    window.show();
    window.raise();
    window.setMinimumSize(120, 80);
    qWarning("This plugin does not support grabbing the keyboard");
    qWarning("This plugin does not support raise() for now");
    qCritical("This plugin does not support raise()");
    qCWarning(platformWords, "This plugin does not support raise()");
}

TEST_F(QuietPlatformNoticesTest, OnlyTheOffscreenPlatformsOwnTwoNoticesAreKeptOff) {
    const QtMessageHandler before = qInstallMessageHandler(Hear);
    heard.clear();
    ShowARaisedWindowAndWarn();
    const QStringList unquiet = heard;
    ASSERT_TRUE(unquiet.contains("This plugin does not support raise()")) << unquiet.join('|').toStdString();
    ASSERT_TRUE(unquiet.contains("This plugin does not support propagateSizeHints()"))
        << unquiet.join('|').toStdString();

    heard.clear();
    {
        const QuietPlatformNotices quiet;
        ShowARaisedWindowAndWarn();
    }
    EXPECT_EQ(heard,
              QStringList({"This plugin does not support grabbing the keyboard",
                           "This plugin does not support raise() for now",
                           "This plugin does not support raise()", "This plugin does not support raise()"}));
    heard.clear();
    ShowARaisedWindowAndWarn();
    EXPECT_EQ(heard, unquiet) << "the handler before it is back";
    qInstallMessageHandler(before);
}

} // namespace
