#pragma once
// A library of the program's own that lies beside the executable and is opened when first used,
// so that the Qt module it links (and the libraries that one pulls in) is not loaded at every
// start. A module has one extern "C" entry returning its table of plain functions or factories:
// the program exports none of its symbols to a module, so nothing in the table may rest on code
// of the program.
#include "platform/loader/LazyLibrary.h"

#include <QString>

namespace calvora {

class ProgramModule {
public:
    // `failure` is the user's message when the module cannot be loaded; "%1" becomes the reason,
    // which names the library.
    ProgramModule(const QString& path, const char* entry, QString failure);
    ProgramModule(const ProgramModule&) = delete;
    ProgramModule& operator=(const ProgramModule&) = delete;

    // The entry's table, opened on the first call; null with error() when it cannot be loaded
    // (the error output is told once).
    template <class Table> const Table* table() { return static_cast<const Table*>(open()); }
    // Why the module could not be loaded ("" while it can).
    QString error() const { return m_library.error(); }

    // The path of the module file `fileName` beside the running program.
    static QString besideProgram(const QString& fileName);

private:
    const void* open();

    LazyLibrary m_library;
    const char* m_entry;
    bool m_tried = false;
    const void* m_table = nullptr;
};

} // namespace calvora
