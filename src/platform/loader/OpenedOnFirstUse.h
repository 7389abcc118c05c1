#pragma once
// The one list of the libraries the program opens on first use. The library check (core/
// LibraryCheck) checks each library listed here, and each is made by its entry's loading table
// (CALVORA_LAZY_OPEN, or CALVORA_FIRST_USE_LIBRARY for one reached without a table of functions):
// a table for a name left out of the list does not compile, a second table for one entry does not
// link, nor does an entry without its table. So every library opened on first use is checked, with
// the very functions its table looks up.
#include "platform/loader/LazyLibrary.h"

namespace calvora {

// Each library by the name of its entry, in the order the check tells them. Its package to install
// is the build's (SystemLibraries.h) or, for a plugin of Qt and the libraries the libraries bring,
// in LazyLibrary.cpp's table.
// clang-format off
#define CALVORA_LIBRARIES_OPENED_ON_FIRST_USE(X) \
    X(SoundFile) \
    X(Resampling) \
    X(Tone) \
    X(Tiff) \
    X(Odbc) \
    X(SqliteDriver) \
    X(OdbcDriver) \
    X(Speech) \
    X(SphinxBase) \
    X(Pocketsphinx)
// clang-format on

// `first_use::SoundFile()`: the entry's library with what a check opens and looks up, as its first
// use here would; defined once, by the entry's loading table.
namespace first_use {
#define CALVORA_FIRST_USE_ENTRY(name) LazyLibraryNeeds name();
CALVORA_LIBRARIES_OPENED_ON_FIRST_USE(CALVORA_FIRST_USE_ENTRY)
#undef CALVORA_FIRST_USE_ENTRY
} // namespace first_use

} // namespace calvora
