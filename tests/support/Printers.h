#pragma once
// What a failed comparison shows of Qt's texts and of the program's enumerations: the text, and the
// enumerator by its name, where the test framework would show the bytes of the object. Every
// source of the tests is compiled with this header first (tests/CMakeLists.txt), so that each
// value prints alike in every test.
#include <QByteArray>
#include <QString>
#include <gtest/gtest-printers.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Quoted, with what is not printable escaped, as the framework shows a std::string.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << ::testing::PrintToString(bytes.toStdString());
}
inline void PrintTo(const QString& text, std::ostream* os) {
    PrintTo(text.toUtf8(), os);
}

namespace calvora::test {

// What follows "T = " or "V = " in the compiler's name of a function of the template argument.
constexpr std::string_view SpelledArgument(std::string_view function) {
    const std::size_t from = function.find(" = ") + 3;
    return function.substr(from, function.find_first_of(";]", from) - from);
}

// The value `V` of an enumeration as the compiler spells it: "calvora::LineState::Running", or
// "(calvora::LineState)9" for a value no enumerator names.
template <auto V> constexpr std::string_view SpelledValue() {
    return SpelledArgument(__PRETTY_FUNCTION__);
}

// The type `T` as the compiler spells it: "calvora::LineState".
template <class T> constexpr std::string_view SpelledType() {
    return SpelledArgument(__PRETTY_FUNCTION__);
}

// Enumerators are looked for among the values up to this one; others print as numbers.
constexpr int kSpelledValues = 64;

template <class E, std::size_t... I> std::string_view EnumeratorOf(E value, std::index_sequence<I...>) {
    static constexpr std::string_view spelled[] = {SpelledValue<E(I)>()...};
    const auto n = static_cast<long long>(static_cast<std::underlying_type_t<E>>(value));
    if (n < 0 || n >= static_cast<long long>(sizeof...(I)) || spelled[std::size_t(n)].starts_with('('))
        return {};
    return spelled[std::size_t(n)];
}

// "LineState::Running" (our namespace left out), or "LineState(9)" for a value no enumerator names.
template <class E>
requires std::is_enum_v<E>
void PrintEnumerator(const E& value, std::ostream* os) {
    constexpr std::string_view ours = "calvora::";
    std::string_view name = EnumeratorOf(value, std::make_index_sequence<kSpelledValues>());
    if (name.starts_with(ours))
        name.remove_prefix(ours.size());
    if (!name.empty()) {
        *os << name;
        return;
    }
    std::string_view type = SpelledType<E>();
    if (type.starts_with(ours))
        type.remove_prefix(ours.size());
    *os << type << '(' << +static_cast<std::underlying_type_t<E>>(value) << ')';
}

} // namespace calvora::test

// Each namespace of the program that declares enumerations, where the framework looks for their
// printer.
namespace calvora {
template <class E>
requires std::is_enum_v<E>
void PrintTo(const E& value, std::ostream* os) {
    test::PrintEnumerator(value, os);
}
} // namespace calvora
namespace calvora::tapi {
using calvora::PrintTo;
}
namespace calvora::media {
using calvora::PrintTo;
}
namespace calvora::faxengine {
using calvora::PrintTo;
}
namespace calvora::qtserial {
using calvora::PrintTo;
}
namespace calvora::DeliveredSchema {
using calvora::PrintTo;
}
