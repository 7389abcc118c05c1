#pragma once
// Which library a shared library takes a symbol it could not find from. The loader's reason for a symbol
// it could not find names the library that wanted it ("<file>: undefined symbol: TIFFClose, version
// LIBTIFF_4.0"), not the one it is missing from; the wanting library's list of version needs says
// which library each version comes from.
#include <QString>

namespace calvora {

// The library (its file name, "libtiff.so.6") from which the ELF file at `path` takes the symbols
// of `version`; "" when the file names no such version or cannot be read as a 64-bit ELF file.
QString LibraryOfSymbolVersion(const QString& path, const QString& version);

// The library a symbol without a version that the ELF file at `path` wants must come from: a
// library that defines versions gives every symbol one, so of the libraries the file needs, the
// only one it takes no version from. "" when there is no single such library (or the file cannot
// be read): the loader's naming of the wanting file stands then.
QString LibraryOfUnversionedSymbol(const QString& path);

} // namespace calvora
