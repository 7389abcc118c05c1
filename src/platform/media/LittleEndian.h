#pragma once
// Appending and reading little-endian fields of RIFF files (waves, AVI).
#include <QByteArray>
#include <QtEndian>

namespace calvora::media {

inline void AppendLe32(QByteArray& b, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}
inline void AppendLe16(QByteArray& b, quint16 v) {
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}
// 0 when the field lies beyond the bytes.
inline quint32 ReadLe32(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
inline quint16 ReadLe16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

} // namespace calvora::media
