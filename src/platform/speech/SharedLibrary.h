#pragma once
// The speech libraries are opened the first time speech is wanted, not with the program: a start
// that speaks and listens to nobody does not load them and what they pull in.
#include <QLibrary>
#include <QString>

namespace calvora::speech {

// Sets `function` to the library's function of that name; false when it has none.
template <typename Function> bool Resolve(QLibrary& library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(library.resolve(name));
    return function != nullptr;
}

// Opens the library (by name and major version); false with `error` set when it cannot be.
inline bool Open(QLibrary& library, const QString& name, int version, QString* error) {
    library.setFileNameAndVersion(name, version);
    if (library.load())
        return true;
    *error = library.errorString();
    return false;
}

} // namespace calvora::speech
