#pragma once
// The IP phone set-up as values: read from section "ipdialer" (and "general" for screening),
// checked and saved by OK, registering with the directory when the ID or password changed.
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

class DirectoryService;

struct IpPhoneSetup {
    QString directoryId, password, salutation, firstName, lastName;
    int cameraRefresh = 3;
    int pictureQuality = 3;
    bool hasFixedIpAddress = false;
    QString ipAddress; // the fixed address, or the one found / last registered
    QString ringFile = QStringLiteral("default\\ring.wav");
    bool useCamera = true;
    bool floatingWindows = false;
    QString connectionType = QStringLiteral("Dialup Adapter");
    bool screenCalls = false;

    static IpPhoneSetup Load();
    // The connection list: "Dialup Adapter", then the network connections of this computer.
    static QStringList ConnectionTypes();

    enum class Field { None, DirectoryId, Password };
    struct Refusal {
        QString message;
        Field focus = Field::None;
    };
    // Checks the values (trimming ID and password), registers a changed identity and saves; a
    // refusal leaves the settings as they were.
    std::optional<Refusal> Confirm(DirectoryService& directory);
};

} // namespace calvora
