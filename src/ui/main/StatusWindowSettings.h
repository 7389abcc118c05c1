#pragma once
// Section "statuswindow": whether the line status window shows at start-up; the main window's
// "Show StatusWindow" command writes it.
namespace calvora {

struct StatusWindowSettings {
    bool show = false; // "show": on only when exactly "1"

    static StatusWindowSettings read();
    void save() const;
};

} // namespace calvora
