/*
 * Runs every registered gtest case under a core application with the program's organization and
 * application names.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // An explicitly set platform is kept; otherwise offscreen is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Calvora"));
    QCoreApplication::setApplicationName(QStringLiteral("calvora"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
