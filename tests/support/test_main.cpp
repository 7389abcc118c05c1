#include <gtest/gtest.h>
#if defined(CALVORA_TEST_WIDGETS)
#include "ui/common/DialogRules.h"

#include <QApplication>
using TestApplication = QApplication;
#elif defined(CALVORA_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

QtMessageHandler g_shownBy = nullptr;

// A fault of the program (base/Faults.h) fails the test it happens in.
void failOnProgramFault(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && qstrcmp(context.category, "calvora.fault") == 0)
        ADD_FAILURE() << "a fault of the program: " << message.toStdString();
    if (g_shownBy)
        g_shownBy(type, context, message);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("Calvora"));
    TestApplication::setApplicationName(QStringLiteral("calvora"));
#if defined(CALVORA_TEST_WIDGETS)
    // The windows are tested under the rules the program shows them with.
    const calvora::DialogRules dialogRules;
#endif
    ::testing::InitGoogleTest(&argc, argv);
    g_shownBy = qInstallMessageHandler(failOnProgramFault);
    return RUN_ALL_TESTS();
}
