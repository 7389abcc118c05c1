#include "ui/common/CommandBoundary.h"

#include "base/Prompts.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"

#include <exception>

namespace calvora {

void RunCommand(const QString& tag, const QString& context, const std::function<void()>& command) {
    QString failure;
    try {
        command();
        return;
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    // A report always says what failed, also of an error that gave no text.
    if (failure.isEmpty())
        failure = QStringLiteral("unknown error");
    // Written whether or not tracing is on: an error that reached the boundary is always worth a report.
    LogError(tag, 0, failure, context);
    MsgBox(QStringLiteral("The command could not be completed: ") + failure, Buttons::Ok, Icon::Critical);
}

} // namespace calvora
