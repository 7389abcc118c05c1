#pragma once
// A C library the program opens when it is first needed rather than at every start: the fax,
// sound file, resampling and ODBC libraries (and the many they bring) would cost every start,
// also one that never sends a fax or plays a file.
//
// A library's functions are a table of pointers with the library's own prototypes, filled by
// name from one X-list, so a call reads `sndFile()->sf_open(...)`. Written at namespace calvora,
//     #define SNDFILE_FUNCTIONS(X) X(sf_open) X(sf_close)
//     CALVORA_LAZY_TABLE(SndFileApi, SNDFILE_FUNCTIONS)
//     CALVORA_LAZY_OPEN(SndFileApi, sndFile, SNDFILE_FUNCTIONS, SoundFile, CALVORA_LIBRARY_SNDFILE,
//                       "sound file")
// defines sndFile() (null when the library cannot be used) and sndFileLibrary() (its error()).
// `SoundFile` is its entry in the list of libraries opened on first use (OpenedOnFirstUse.h), which
// the check covers, and the table is what the check of that entry opens and looks up. The library's
// file name comes from SystemLibraries.h, which the build writes from the library the headers
// belong to.
#include "SystemLibraries.h"

#include <QString>
#include <QStringList>

namespace calvora {

// Why a library may not be opened in this process.
struct LibraryRefusal {
    // In the loader's words ("<file>: <reason>" or LazyLibrary::noFunction()); "" when it may.
    QString why;
    // Nothing could tell whether it may (the check cannot run, or does not cover it): `why` is then
    // the user's whole message, which is about no fault of the library's.
    bool unchecked = false;
};

// Decides whether a library may be opened in this process: one that crashes the process that
// opens it (a file cut short, say), or that cannot be used, is kept out of it.
class LibraryGate {
public:
    virtual ~LibraryGate() = default;
    // Why the library `fileName` may not be opened here. May take until that is known. The gate's
    // owner tells the user each library it keeps out.
    virtual LibraryRefusal refusal(const QString& fileName) = 0;
};

class LazyLibrary {
public:
    // What a library is: the system's, which the gate clears and whose failure names the package
    // to install; or a module of the program's own, which is no package's and which its loader
    // judges itself (ProgramModule).
    enum class Origin { System, ProgramModule };

    // The system's library `fileName` ("libsndfile.so.1"); `purpose` names it for the user
    // ("sound file"), and its failure names the package to install.
    LazyLibrary(const char* fileName, const char* purpose);
    // The library file `fileName`; `failure` is the user's message when it cannot be used, its
    // "%1" the reason (which names the file), followed by the package to install for a library of
    // the system.
    LazyLibrary(const QString& fileName, QString failure, Origin origin = Origin::System);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of the function, opening the library first; null when the library or the
    // function cannot be found (error() says why; the error output is told once, unless the gate
    // refused it: its owner tells that).
    void* function(const char* name);
    // The address of `name`, opening the library first; null when the library cannot be opened
    // (an error) or has no such name (not one by itself).
    void* symbol(const char* name);
    QString error() const { return m_error; }
    const QString& fileName() const { return m_fileName; }
    // Keeps the library from being used from now on; error() then gives `why` (the first reason
    // stays; the error output is told once).
    void refuse(const QString& why);
    // What error() would give for `why`, the loader's reason or noFunction(), leaving the library
    // as it is: for a check made in another process.
    QString failure(const QString& why) const;
    // The reason when the library has no function `name`.
    QString noFunction(const QString& name) const;
    // The Debian package that holds the library; "" when none is known.
    QString package() const;

    // From now on every library of this process asks `gate` before it is first opened (null: none
    // is asked); set before the first library is used.
    static void setGate(LibraryGate* gate);

private:
    bool open();

    QString m_fileName;
    QString m_failure;
    Origin m_origin = Origin::System;
    void* m_handle = nullptr;
    QString m_error;
};

// Fills the pointers of a table one by one; ok() once every name was found.
class LazyResolver {
public:
    explicit LazyResolver(LazyLibrary& library) : m_library(library) {}
    template <class Pointer> void operator()(Pointer& slot, const char* name) {
        if (m_ok) {
            slot = reinterpret_cast<Pointer>(m_library.function(name));
            m_ok = slot != nullptr;
        }
    }
    bool ok() const { return m_ok; }

private:
    LazyLibrary& m_library;
    bool m_ok = true;
};

// A library with the names of the functions its table takes: what a check in another process
// opens and looks up, as the first use here would.
struct LazyLibraryNeeds {
    LazyLibrary& library;
    QStringList functions;
};

#define CALVORA_LAZY_POINTER(name) decltype(&::name) name = nullptr;
#define CALVORA_LAZY_RESOLVE(name) resolve(api.name, #name);
#define CALVORA_LAZY_NAME(name) QStringLiteral(#name),

// The table of `library`, filled on the first call (from any thread, once); null when the library
// or one of its functions cannot be found. One call site per table.
template <class Api, class Fill> const Api* LazyApi(LazyLibrary& library, Fill fill) {
    static const Api* const table = [&]() -> const Api* {
        static Api api;
        LazyResolver resolve(library);
        fill(api, resolve);
        return resolve.ok() ? &api : nullptr;
    }();
    return table;
}

// The table `Api` of the functions in the X-list `LIST`.
#define CALVORA_LAZY_TABLE(Api, LIST)                                                                        \
    struct Api {                                                                                             \
        LIST(CALVORA_LAZY_POINTER)                                                                           \
    };

// `first_use::listed()` (OpenedOnFirstUse.h): the library of the entry `listed` of the list of
// libraries opened on first use, made from the LazyLibrary arguments `...`, with the functions of the
// X-list `LIST` that its first use looks up. Written at namespace calvora, once for each entry: a name
// not in the list does not compile, a second one for the same entry does not link.
#define CALVORA_FIRST_USE_LIBRARY(listed, LIST, ...)                                                         \
    LazyLibraryNeeds first_use::listed() {                                                                   \
        static LazyLibrary library(__VA_ARGS__);                                                             \
        return {library, {LIST(CALVORA_LAZY_NAME)}};                                                         \
    }

// The loading table of the entry `listed` (CALVORA_FIRST_USE_LIBRARY, so written at namespace
// calvora): `accessor()`, the table `Api` of the functions in `LIST`, null when the library cannot
// be used; `accessor##Library()`, the library.
#define CALVORA_LAZY_OPEN(Api, accessor, LIST, listed, ...)                                                  \
    CALVORA_FIRST_USE_LIBRARY(listed, LIST, __VA_ARGS__)                                                     \
    namespace {                                                                                              \
    LazyLibrary& accessor##Library() {                                                                       \
        static LazyLibrary& library = first_use::listed().library;                                           \
        return library;                                                                                      \
    }                                                                                                        \
    const Api* accessor() {                                                                                  \
        return LazyApi<Api>(accessor##Library(),                                                             \
                            [](Api& api, LazyResolver& resolve) { LIST(CALVORA_LAZY_RESOLVE) });             \
    }                                                                                                        \
    }

} // namespace calvora
