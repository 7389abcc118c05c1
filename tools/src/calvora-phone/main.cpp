// calvora-phone: rings a simulated line of the running calvora, or answers the call it places,
// and prints one line per event.
#include "platform/tapi/sim/FarEndDirectory.h"
#include "platform/tapi/sim/PhoneClient.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same names as the program, so the program folder is found where calvora keeps it.
    QCoreApplication::setOrganizationName(QStringLiteral("Calvora"));
    QCoreApplication::setApplicationName(QStringLiteral("calvora"));
    using calvora::tapi::PhoneClient;

    QString error;
    bool help = false;
    int timeoutMs = 0;
    const QJsonObject request =
        PhoneClient::ParseArguments(QCoreApplication::arguments().mid(1), &error, &help, &timeoutMs);
    if (help) {
        std::fputs(qPrintable(PhoneClient::Usage()), stdout);
        return PhoneClient::kDone;
    }
    if (request.isEmpty()) {
        std::fprintf(stderr, "calvora-phone: %s\n\n%s", qPrintable(error), qPrintable(PhoneClient::Usage()));
        return PhoneClient::kUsage;
    }
    // The program that runs for this user, whatever its folder, unless CALVORA_HOME names one.
    const QString socketPath = calvora::tapi::ChosenFarEnd(&error);
    if (socketPath.isEmpty()) {
        std::fprintf(stderr, "calvora-phone: %s\n", qPrintable(error));
        return PhoneClient::kError;
    }
    PhoneClient client;
    QObject::connect(&client, &PhoneClient::output, [](const QString& line) {
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    QObject::connect(&client, &PhoneClient::errorOutput, [](const QString& line) {
        std::fprintf(stderr, "calvora-phone: %s\n", qPrintable(line));
    });
    QObject::connect(&client, &PhoneClient::finished, &app, [](int code) { QCoreApplication::exit(code); });
    // Started from the event loop, so an immediate failure still ends the loop with its code.
    QMetaObject::invokeMethod(
        &client, [&] { client.start(socketPath, request, timeoutMs); }, Qt::QueuedConnection);
    return app.exec();
}
