#include "platform/loader/SymbolVersions.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <cstring>
#include <elf.h>
#include <optional>

namespace calvora {

namespace {

// The file's bytes, every read checked against its end: the file may be cut short or no library.
class FileBytes {
public:
    FileBytes(const uchar* data, qint64 size) : m_data(data), m_size(quint64(size)) {}
    template <class T> bool read(quint64 at, T& value) const {
        if (at > m_size || sizeof(T) > m_size - at)
            return false;
        std::memcpy(&value, m_data + at, sizeof(T));
        return true;
    }
    // The NUL-ended text at `at`; "" past the end or without its NUL.
    QString text(quint64 at) const {
        if (at >= m_size)
            return {};
        const auto* start = reinterpret_cast<const char*>(m_data + at);
        const void* end = std::memchr(start, '\0', m_size - at);
        return end ? QString::fromLatin1(start, static_cast<const char*>(end) - start) : QString();
    }

private:
    const uchar* m_data;
    quint64 m_size;
};

// What a library says of the libraries it needs: each by file name, with the versions it takes
// from it (none for a library that defines no versions).
struct Needs {
    QStringList libraries;
    QHash<QString, QStringList> versions;
};

// The section `index` and the string table it is linked to.
bool SectionWithStrings(const FileBytes& bytes, const Elf64_Ehdr& header, quint64 index, Elf64_Shdr& section,
                        Elf64_Shdr& strings) {
    return bytes.read(header.e_shoff + index * sizeof(Elf64_Shdr), section) &&
           bytes.read(header.e_shoff + quint64(section.sh_link) * sizeof(Elf64_Shdr), strings);
}

// One entry a library, each with the versions taken from it; sh_info counts the entries.
bool ReadVersionNeeds(const FileBytes& bytes, const Elf64_Shdr& needs, const Elf64_Shdr& strings,
                      Needs& found) {
    quint64 at = needs.sh_offset;
    for (quint64 entry = 0; entry < needs.sh_info; ++entry) {
        Elf64_Verneed library;
        if (!bytes.read(at, library))
            return false;
        QStringList& taken = found.versions[bytes.text(strings.sh_offset + library.vn_file)];
        quint64 auxAt = at + library.vn_aux;
        for (quint64 n = 0; n < library.vn_cnt; ++n) {
            Elf64_Vernaux version;
            if (!bytes.read(auxAt, version))
                return false;
            taken << bytes.text(strings.sh_offset + version.vna_name);
            if (version.vna_next == 0)
                break;
            auxAt += version.vna_next;
        }
        if (library.vn_next == 0)
            break;
        at += library.vn_next;
    }
    return true;
}

bool ReadNeededLibraries(const FileBytes& bytes, const Elf64_Shdr& dynamic, const Elf64_Shdr& strings,
                         Needs& found) {
    for (quint64 at = dynamic.sh_offset; at + sizeof(Elf64_Dyn) <= dynamic.sh_offset + dynamic.sh_size;
         at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        if (!bytes.read(at, entry))
            return false;
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_NEEDED)
            found.libraries << bytes.text(strings.sh_offset + entry.d_un.d_val);
    }
    return true;
}

std::optional<Needs> NeedsIn(const FileBytes& bytes) {
    Elf64_Ehdr header;
    if (!bytes.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    Needs found;
    for (quint64 index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr section;
        Elf64_Shdr strings;
        if (!SectionWithStrings(bytes, header, index, section, strings))
            return std::nullopt;
        const bool read =
            section.sh_type == SHT_GNU_verneed ? ReadVersionNeeds(bytes, section, strings, found)
            : section.sh_type == SHT_DYNAMIC   ? ReadNeededLibraries(bytes, section, strings, found)
                                               : true;
        if (!read)
            return std::nullopt;
    }
    return found;
}

std::optional<Needs> NeedsOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read, not mapped: a file cut short while mapped would end this process.
    const QByteArray data = file.readAll();
    return NeedsIn(FileBytes(reinterpret_cast<const uchar*>(data.constData()), data.size()));
}

} // namespace

QString LibraryOfSymbolVersion(const QString& path, const QString& version) {
    const std::optional<Needs> needs = version.isEmpty() ? std::nullopt : NeedsOf(path);
    if (needs)
        for (auto library = needs->versions.cbegin(); library != needs->versions.cend(); ++library)
            if (library->contains(version))
                return library.key();
    return {};
}

QString LibraryOfUnversionedSymbol(const QString& path) {
    const std::optional<Needs> needs = NeedsOf(path);
    if (!needs)
        return {};
    QStringList unversioned;
    for (const QString& library : needs->libraries)
        if (!needs->versions.contains(library))
            unversioned << library;
    return unversioned.size() == 1 ? unversioned.front() : QString();
}

} // namespace calvora
