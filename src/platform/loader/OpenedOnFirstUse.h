#pragma once
// The one list of the libraries the program opens on first use. The library check (core/
// LibraryCheck) checks each library listed here, and a loading table (CALVORA_LAZY_OPEN) names its
// library's entry, so that a table for a library left out of the list does not compile: none is
// opened unchecked. What a library opened past the list (by a LazyLibrary of its own) meets is the
// check's refusal.
#include "platform/loader/LazyLibrary.h"

namespace calvora {

// Each library as X(name, needs), in the order the check tells them: `needs()` gives what a check
// opens and looks up (LazyLibraryNeeds). Its package to install is the build's (SystemLibraries.h)
// or, for a plugin of Qt and the libraries the libraries bring, in LazyLibrary.cpp's table.
// clang-format off
#define CALVORA_LIBRARIES_OPENED_ON_FIRST_USE(X) \
    X(SoundFile, media::SoundFileLibraryNeeds) \
    X(Resampling, media::ResamplingLibraryNeeds) \
    X(Tone, media::ToneLibraryNeeds) \
    X(Tiff, faxengine::TiffLibraryNeeds) \
    X(Odbc, OdbcLibraryNeeds) \
    X(SqliteDriver, SqliteDriver().needs) \
    X(OdbcDriver, OdbcDriver().needs) \
    X(Speech, speech::SpeechLibraryNeeds) \
    X(SphinxBase, speech::SphinxBaseLibraryNeeds) \
    X(Pocketsphinx, speech::PocketsphinxLibraryNeeds)
// clang-format on

#define CALVORA_FIRST_USE_NAME(name, needs) name,
enum class LibraryOpenedOnFirstUse { CALVORA_LIBRARIES_OPENED_ON_FIRST_USE(CALVORA_FIRST_USE_NAME) };
#undef CALVORA_FIRST_USE_NAME

} // namespace calvora
