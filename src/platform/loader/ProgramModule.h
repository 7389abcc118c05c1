#pragma once
// A library of the program's own that lies beside the executable and is opened when first used,
// so that the Qt module it links (and the libraries that one pulls in) is not loaded at every
// start. A module has one extern "C" entry returning its table of plain functions or factories:
// the program exports none of its symbols to a module, so nothing in the table may rest on code
// of the program. It also carries the interface it was built for (calvora_module_interface, see
// CMakeLists.txt), which must be the program's before the entry is called: a module left from
// another build would be called with tables of another shape.
#include "platform/loader/LazyLibrary.h"

#include <QString>

namespace calvora {

class ProgramModule {
public:
    // `interface` is the one the module must carry (ModuleInterfaces.h); `failure` is the user's
    // message when the module cannot be loaded, "%1" becomes the reason, which names the library.
    ProgramModule(const QString& path, const char* entry, const char* interface, QString failure);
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
    const char* m_interface;
    bool m_tried = false;
    const void* m_table = nullptr;
};

// A module as its loader sees it: `Face` gives the table its entry returns (`Table`), its file name
// beside the program (`kFileName`), its entry (`kEntry`), its interface (`kInterface`) and the
// user's message when it cannot be loaded (`kFailure`, "%1" the reason).
template <class Face> class ModuleLoader {
public:
    using Table = typename Face::Table;

    explicit ModuleLoader(const QString& path)
        : m_module(path, Face::kEntry, Face::kInterface, QString::fromUtf8(Face::kFailure)) {}

    // The module's table, opened on the first call; null with error() when it cannot be loaded.
    const Table* table() { return m_module.table<Table>(); }
    // Why the module could not be loaded, naming the library ("" while it can).
    QString error() const { return m_module.error(); }

    // The module beside the running program, opened at most once per process.
    static ModuleLoader& program() {
        static ModuleLoader loader(ProgramModule::besideProgram(QString::fromLatin1(Face::kFileName)));
        return loader;
    }

private:
    ProgramModule m_module;
};

} // namespace calvora
