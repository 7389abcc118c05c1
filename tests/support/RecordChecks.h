#pragma once
// Checks of stored rows field by field.
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace calvora::test {

// Expects each named field of row `row` to read as its text; a difference names the field.
inline void ExpectTexts(const Recordset& r, int row,
                        std::initializer_list<std::pair<const char*, QString>> texts) {
    for (const auto& [field, text] : texts)
        EXPECT_EQ(r.text(row, QString::fromLatin1(field)).toStdString(), text.toStdString())
            << "field " << field;
}

} // namespace calvora::test
