#pragma once
// The characters a number to dial may hold: the digits, "*" and "#", "," (a pause), "!" (a flash)
// and "-". Typed keys outside them are dropped, and they are what remains of a number taken from
// elsewhere.
#include <QChar>
#include <QStringView>

namespace calvora {

inline bool IsDialKey(QChar c) {
    return QStringView(u"0123456789*#,!-").contains(c);
}

} // namespace calvora
