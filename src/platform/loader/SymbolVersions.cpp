#include "platform/loader/SymbolVersions.h"

#include <QFile>
#include <cstring>
#include <elf.h>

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

QString LibraryOfVersionIn(const FileBytes& bytes, const QString& version) {
    Elf64_Ehdr header;
    if (!bytes.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    for (quint64 index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr needs;
        if (!bytes.read(header.e_shoff + index * sizeof(Elf64_Shdr), needs))
            return {};
        Elf64_Shdr strings;
        if (needs.sh_type != SHT_GNU_verneed ||
            !bytes.read(header.e_shoff + quint64(needs.sh_link) * sizeof(Elf64_Shdr), strings))
            continue;
        // One entry a library, each with the versions taken from it; sh_info counts the entries.
        quint64 at = needs.sh_offset;
        for (quint64 entry = 0; entry < needs.sh_info; ++entry) {
            Elf64_Verneed library;
            if (!bytes.read(at, library))
                return {};
            quint64 auxAt = at + library.vn_aux;
            for (quint64 n = 0; n < library.vn_cnt; ++n) {
                Elf64_Vernaux taken;
                if (!bytes.read(auxAt, taken))
                    return {};
                if (bytes.text(strings.sh_offset + taken.vna_name) == version)
                    return bytes.text(strings.sh_offset + library.vn_file);
                if (taken.vna_next == 0)
                    break;
                auxAt += taken.vna_next;
            }
            if (library.vn_next == 0)
                break;
            at += library.vn_next;
        }
    }
    return {};
}

} // namespace

QString LibraryOfSymbolVersion(const QString& path, const QString& version) {
    QFile file(path);
    if (version.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Read, not mapped: a file cut short while mapped would end this process.
    const QByteArray data = file.readAll();
    return LibraryOfVersionIn(FileBytes(reinterpret_cast<const uchar*>(data.constData()), data.size()),
                              version);
}

} // namespace calvora
