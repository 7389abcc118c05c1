#pragma once
// Section "setup": the resolution the Send-a-Fax window opens with; the window writes its choice
// when it closes.
namespace calvora {

struct FaxSendSetup {
    // "faxresolution": "normal" (standard resolution) or "fine"; only exactly "normal" selects
    // standard.
    bool standardResolution = false;

    static FaxSendSetup read();
    void save() const;
};

} // namespace calvora
