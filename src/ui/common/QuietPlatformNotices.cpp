/*
 * Installs a Qt message handler that drops two warnings of the offscreen platform and passes every
 * other message on to the handler it replaced. Each instance keeps the passedOn value it found,
 * and its destructor puts back both Qt's handler and passedOn, so nested instances must end in
 * reverse order of their start.
 */
#include "ui/common/QuietPlatformNotices.h"

#include <QGuiApplication>
#include <QLatin1String>
#include <QString>
#include <cstring>

namespace calvora {

namespace {

// The handler the innermost quiet passes messages on to: Qt's handlers are plain functions.
QtMessageHandler passedOn = nullptr;

bool SaysNothingToTheUser(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only warnings of the default category, or of none, can be dropped.
    if (type != QtWarningMsg || (context.category && std::strcmp(context.category, "default") != 0))
        return false;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    return text == QLatin1String("This plugin does not support propagateSizeHints()") ||
           text == QLatin1String("This plugin does not support raise()");
}

void Hear(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (SaysNothingToTheUser(type, context, text))
        return;
    if (passedOn)
        passedOn(type, context, text);
}

} // namespace

QuietPlatformNotices::QuietPlatformNotices() : m_outer(passedOn) {
    passedOn = qInstallMessageHandler(Hear);
}

QuietPlatformNotices::~QuietPlatformNotices() {
    qInstallMessageHandler(passedOn);
    passedOn = m_outer;
}

} // namespace calvora
