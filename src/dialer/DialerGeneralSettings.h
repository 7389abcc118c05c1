#pragma once
// Section "general": the dialer's call screening, set in the IP phone set-up.
namespace calvora {

struct DialerGeneralSettings {
    bool screenCalls = false; // "screencalls": "1" rejects IP callers not in the phone book

    static DialerGeneralSettings read();
    void save() const;
};

} // namespace calvora
