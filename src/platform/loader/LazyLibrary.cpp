#include "platform/loader/LazyLibrary.h"

#include "platform/loader/SymbolVersions.h"

#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <optional>

namespace calvora {

namespace {

std::atomic<LibraryGate*> g_gate{nullptr};

// The Debian packages of the libraries opened here (as the build found them) and of those they
// bring, by file name.
QString PackageOf(const QString& soname) {
#define CALVORA_PACKAGE_ROW(file, package) {file, package},
    // clang-format off
    static const std::pair<const char*, const char*> packages[] = {
        CALVORA_SYSTEM_LIBRARIES(CALVORA_PACKAGE_ROW)
        {"libltdl.so.7", "libltdl7"},
        {"libz.so.1", "zlib1g"},
        {"libjpeg.so.62", "libjpeg62-turbo"},
        {"libwebp.so.7", "libwebp7"},
        {"libzstd.so.1", "libzstd1"},
        {"liblzma.so.5", "liblzma5"},
        {"libLerc.so.4", "liblerc4"},
        {"libjbig.so.0", "libjbig0"},
        {"libdeflate.so.0", "libdeflate0"},
        {"libFLAC.so.12", "libflac12"},
        {"libvorbis.so.0", "libvorbis0a"},
        {"libvorbisenc.so.2", "libvorbisenc2"},
        {"libopus.so.0", "libopus0"},
        {"libogg.so.0", "libogg0"},
        {"libmpg123.so.0", "libmpg123-0"},
        {"libmp3lame.so.0", "libmp3lame0"},
        {"libsqlite3.so.0", "libsqlite3-0"},
        {"libqsqlite.so", "libqt6sql6-sqlite"},
        {"libqsqlodbc.so", "libqt6sql6-odbc"},
    };
    // clang-format on
#undef CALVORA_PACKAGE_ROW
    // A library's file is often its name and a longer version ("libFLAC.so.12.1.0"), which the
    // name leads to.
    for (const auto& [file, package] : packages)
        if (soname == QLatin1String(file) || soname.startsWith(QLatin1String(file) + u'.'))
            return QString::fromLatin1(package);
    return {};
}

// A symbol the loader could not find: the loader names the library that wanted it ("<file>:
// undefined symbol: <name>[, version <version>]"); `from` is the one it is missing from.
struct MissingSymbol {
    QString from;
};

std::optional<MissingSymbol> MissingSymbolOf(const QString& why) {
    static const QRegularExpression undefined(
        QStringLiteral("^(\\S+): undefined symbol: [^\\s,]+(?:, version (\\S+))?$"));
    const QRegularExpressionMatch match = undefined.match(why);
    if (!match.hasMatch())
        return std::nullopt;
    const QString wanting = match.captured(1);
    const QString from = match.hasCaptured(2) ? LibraryOfSymbolVersion(wanting, match.captured(2))
                                              : LibraryOfUnversionedSymbol(wanting);
    if (from.isEmpty())
        return std::nullopt;
    return MissingSymbol{from};
}

enum class Install { Missing, Again };

// The package of the library `file` (a path or a file name) to install, or install again. A
// missing file is a package's to bring; one that is there but in no package known was put there
// by other means, which installing a package again would not mend.
QString PackageToInstall(const QString& file, Install install) {
    const QString package = PackageOf(file.section(u'/', -1));
    if (!package.isEmpty())
        return QStringLiteral("the package %1 needs to be %2")
            .arg(package, install == Install::Missing ? QStringLiteral("installed")
                                                      : QStringLiteral("installed again"));
    if (install == Install::Missing)
        return QStringLiteral("the package that holds %1 needs to be installed").arg(file);
    return QStringLiteral("%1 needs to be installed again; no package holds it").arg(file);
}

// What the user can do about it: the package of the library a symbol is missing from; else that
// of the file the loader names where that is another library (one this one needs, missing or
// damaged); else this one's own. `library` is its file name or, for a plugin, its path.
QString Remedy(const QString& library, const QString& why, const std::optional<MissingSymbol>& missing) {
    if (missing)
        return PackageToInstall(missing->from, Install::Again);
    const QString soname = library.section(u'/', -1);
    // The loader's reason starts with the file it failed on: "<file>: <what is wrong with it>".
    const qsizetype colon = why.indexOf(QLatin1String(": "));
    const QString named = colon > 0 && !why.left(colon).contains(u' ') ? why.left(colon) : QString();
    if (!named.isEmpty() && named.section(u'/', -1) != soname) {
        const bool notFound = why.mid(colon).startsWith(QLatin1String(": cannot open shared object file"));
        return PackageToInstall(named, notFound ? Install::Missing : Install::Again);
    }
    if (!PackageOf(soname).isEmpty())
        return PackageToInstall(soname, Install::Again);
    return QStringLiteral("the program's packages need to be installed again");
}

} // namespace

LazyLibrary::LazyLibrary(const char* fileName, const char* purpose)
    : m_fileName(QString::fromLatin1(fileName)),
      m_failure(QStringLiteral("The %1 library cannot be used (%2)")
                    .arg(QString::fromLatin1(purpose), QStringLiteral("%1"))) {}

LazyLibrary::LazyLibrary(const QString& fileName, QString failure, Origin origin)
    : m_fileName(fileName), m_failure(std::move(failure)), m_origin(origin) {}

void* LazyLibrary::symbol(const char* name) {
    return open() ? ::dlsym(m_handle, name) : nullptr;
}

void* LazyLibrary::function(const char* name) {
    void* address = symbol(name);
    if (!address && m_error.isEmpty())
        refuse(noFunction(QString::fromLatin1(name)));
    return address;
}

bool LazyLibrary::open() {
    if (!m_error.isEmpty())
        return false;
    if (m_handle)
        return true;
    if (LibraryGate* gate = g_gate.load(); gate && m_origin == Origin::System) {
        if (const LibraryRefusal refused = gate->refusal(m_fileName); !refused.why.isEmpty()) {
            // Told by the gate's owner, which tells each library it keeps out once, with the
            // others.
            m_error = refused.unchecked ? refused.why : failure(refused.why);
            return false;
        }
    }
    // Opened by its exact name, so that the loader's own reason is what the user hears (a library
    // it needs that is missing, say), and kept for the rest of the program: its functions may be
    // in use on any line.
    m_handle = ::dlopen(QFile::encodeName(m_fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = ::dlerror();
        refuse(why ? QString::fromLocal8Bit(why) : m_fileName + QStringLiteral(" cannot be opened"));
    }
    return m_handle != nullptr;
}

void LazyLibrary::refuse(const QString& why) {
    if (!m_error.isEmpty())
        return;
    m_error = failure(why);
    std::fprintf(stderr, "%s\n", qPrintable(m_error));
}

QString LazyLibrary::failure(const QString& why) const {
    const std::optional<MissingSymbol> missing = MissingSymbolOf(why);
    const QString told = missing ? why + QStringLiteral(", missing from ") + missing->from : why;
    if (m_origin == Origin::ProgramModule)
        return m_failure.arg(told);
    return m_failure.arg(told) + QStringLiteral("; ") + Remedy(m_fileName, why, missing) + u'.';
}

QString LazyLibrary::noFunction(const QString& name) const {
    return QStringLiteral("%1 has no function %2").arg(m_fileName, name);
}

QString LazyLibrary::package() const {
    return PackageOf(m_fileName.section(u'/', -1));
}

void LazyLibrary::setGate(LibraryGate* gate) {
    g_gate.store(gate);
}

} // namespace calvora
