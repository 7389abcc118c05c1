#pragma once
// The IP phone set-up as values: read from section "ipdialer" (and "general" for screening),
// checked and saved by OK, registering with the directory when the ID or password changed.
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

class DirectoryService;

// The values as the window shows them; Load gives each its stored value or its key's default.
struct IpPhoneSetup {
    QString directoryId, password, salutation, firstName, lastName;
    int cameraRefresh{};
    int pictureQuality{};
    bool hasFixedIpAddress{};
    QString ipAddress; // the fixed address, or the one found / last registered
    QString ringFile;
    bool useCamera{};
    bool floatingWindows{};
    QString connectionType;
    bool screenCalls{};

    static IpPhoneSetup Load();
    // The connection list: "Dialup Adapter", then the network connections of this computer.
    static QStringList ConnectionTypes();

    enum class Field { None, DirectoryId, Password };
    struct Refusal {
        QString message;
        Field focus = Field::None;
    };
    // Checks the values (trimming ID and password), registers a changed identity and saves them
    // in one write; a refusal leaves the settings as they were.
    std::optional<Refusal> Confirm(DirectoryService& directory);
};

} // namespace calvora
