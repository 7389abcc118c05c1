#pragma once
// The characters a number to dial may hold: the digits, "*" and "#", "," (a pause), "!" (a flash)
// and "-". Typed keys outside them are dropped, and they are what remains of a number taken from
// elsewhere.
#include <QChar>
#include <QString>
#include <QStringView>

namespace calvora {

inline bool IsDialKey(QChar c) {
    return QStringView(u"0123456789*#,!-").contains(c);
}

// The dial characters of `number`, in their order.
inline QString DialKeysOf(QStringView number) {
    QString keys;
    for (const QChar c : number)
        if (IsDialKey(c))
            keys += c;
    return keys;
}

} // namespace calvora
