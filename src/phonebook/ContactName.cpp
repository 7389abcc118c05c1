/*
 * Trims each given part, drops those left empty and joins the rest, so ("", " Smith ") with " "
 * gives "Smith".
 */
#include "phonebook/ContactName.h"

#include "base/Text.h"

#include <QStringList>

namespace calvora {

QString ContactName(std::initializer_list<QString> parts, const QString& separator) {
    QStringList present;
    for (const QString& part : parts)
        if (const QString trimmed = Trim(part); !trimmed.isEmpty())
            present << trimmed;
    return present.join(separator);
}

} // namespace calvora
