#pragma once
// What the settings records share: one section of the program's settings, a key that may be
// absent (its default depends on who reads it), the conversions of switches at the store's edge,
// and the table of a record's keys that serves both its reading and its writing. The table is a
// constant beside its record, so that a window that saves a field with no row in it does not
// compile.
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvora {

class SettingsSection {
public:
    explicit SettingsSection(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    QString text(const QString& key, const QString& fallback = QString()) const;
    // The stored text, or nothing when the key is missing.
    std::optional<QString> optional(const QString& key) const;
    void save(const QString& key, const QString& value) const;
    // Writes the text when there is one; a missing key stays missing.
    void save(const QString& key, const std::optional<QString>& value) const;
    // Writes the keys that have a text, all or none; false when they could not be kept.
    bool save(std::initializer_list<std::pair<QString, std::optional<QString>>> values) const;

private:
    QString m_name;
};

// A switch as it is stored: `on` or `off`.
inline QString SwitchText(bool value, const char* on = "1", const char* off = "0") {
    return QString::fromLatin1(value ? on : off);
}

// How a stored switch reads: on only at exactly "1", or on at anything but "0".
inline bool IsOne(const QString& stored) {
    return stored == QLatin1String("1");
}
inline bool IsNotZero(const QString& stored) {
    return stored != QLatin1String("0");
}

// One key of a record: the member that holds it, how a stored text reads into the record and what
// is written back. A missing key leaves the member at the record's default. A row is a constant, so
// that a record's table is known where its fields are saved (see SavedField).
template <class Record> struct SettingsField {
    using Member =
        std::variant<QString Record::*, std::optional<QString> Record::*, bool Record::*, int Record::*>;

    const char* key = nullptr;
    Member member;
    bool (*isOn)(const QString&) = nullptr; // a switch: how a stored text reads
    const char* on = "1";                   // a switch: what is written
    const char* off = "0";
    int (*parse)(const QString&) = nullptr; // a number: how a stored text reads
    // A row whose stored text reads otherwise than its kind's: replaces the reading.
    void (*readAs)(Record&, const QString& stored) = nullptr;

    void read(Record& r, const QString& stored) const {
        if (readAs)
            return readAs(r, stored);
        std::visit(
            [&](auto m) {
                using T = std::remove_reference_t<decltype(r.*m)>;
                if constexpr (std::is_same_v<T, bool>)
                    r.*m = isOn(stored);
                else if constexpr (std::is_same_v<T, int>)
                    r.*m = parse(stored);
                else
                    r.*m = stored;
            },
            member);
    }
    // The text to store; nothing leaves the key as it is (an optional value that is not there).
    std::optional<QString> write(const Record& r) const {
        return std::visit(
            [&](auto m) -> std::optional<QString> {
                using T = std::remove_cvref_t<decltype(r.*m)>;
                if constexpr (std::is_same_v<T, bool>)
                    return SwitchText(r.*m, on, off);
                else if constexpr (std::is_same_v<T, int>)
                    return QString::number(r.*m);
                else
                    return r.*m;
            },
            member);
    }
    // The same row read otherwise.
    constexpr SettingsField readingAs(void (*reader)(Record&, const QString&)) const {
        SettingsField f = *this;
        f.readAs = reader;
        return f;
    }
};

// A text kept as stored.
template <class Record> constexpr SettingsField<Record> TextField(const char* key, QString Record::*member) {
    return {key, member};
}

// A text that may be absent: absent it stays absent.
template <class Record>
constexpr SettingsField<Record> OptionalField(const char* key, std::optional<QString> Record::*member) {
    return {key, member};
}

// A switch: `isOn` tells how a stored text reads, `on` and `off` are written.
template <class Record>
constexpr SettingsField<Record> SwitchField(const char* key, bool Record::*member,
                                            bool (*isOn)(const QString&), const char* on = "1",
                                            const char* off = "0") {
    return {key, member, isOn, on, off};
}

// A whole number, read by `parse` and written in plain decimal.
template <class Record>
constexpr SettingsField<Record> NumberField(const char* key, int Record::*member,
                                            int (*parse)(const QString&)) {
    return {key, member, nullptr, "1", "0", parse};
}

// The table of a record's section, a constant given beside the record:
//     template <> struct SettingsRows<StatusSettings> {
//         static constexpr auto table = MakeSettingsTable<StatusSettings>(
//             "status", {SwitchField("show", &StatusSettings::show, IsOne),
//                        TextField("name", &StatusSettings::name)});
//     };
template <class Record> struct SettingsRows;

// Not a constant expression: named in the compiler's message when a saved field has no row.
inline void TheFieldHasNoRowInItsSectionsTable() {}

// A member of a record that its window saves. It must have a row in its section's table: a field
// without one does not compile, rather than be written nowhere.
template <class Record> struct SavedField {
    using Member = typename SettingsField<Record>::Member;

    template <class T> consteval SavedField(T Record::*m) : member(m) {
        if (!SettingsRows<Record>::table.hasRow(member))
            TheFieldHasNoRowInItsSectionsTable();
    }

    Member member;
};

// The keys of one section with their members: a record reads every key there is, and a window
// writes the fields it owns, so that a key it does not own stays as stored (or absent).
template <class Record, std::size_t N> struct SettingsTable {
    using Field = SettingsField<Record>;
    using Member = typename Field::Member;

    const char* sectionName;
    std::array<Field, N> fields;

    SettingsSection section() const { return SettingsSection(QString::fromLatin1(sectionName)); }

    constexpr bool hasRow(const Member& m) const {
        for (const Field& f : fields)
            if (f.member == m)
                return true;
        return false;
    }

    // The key of a member's row; a member without one does not compile where a constant is needed.
    constexpr const char* keyOf(const Member& m) const {
        for (const Field& f : fields)
            if (f.member == m)
                return f.key;
        TheFieldHasNoRowInItsSectionsTable();
        return nullptr;
    }

    Record read() const {
        const SettingsSection stored = section();
        Record r{};
        for (const Field& f : fields)
            if (const std::optional<QString> text = stored.optional(QString::fromLatin1(f.key)))
                f.read(r, *text);
        return r;
    }

    // Writes the keys of the named members, and no other.
    void save(const Record& r, std::initializer_list<SavedField<Record>> owned) const {
        const SettingsSection stored = section();
        for (const SavedField<Record>& m : owned)
            for (const Field& f : fields)
                if (f.member == m.member)
                    stored.save(QString::fromLatin1(f.key), f.write(r));
    }
};

template <class Record, std::size_t N>
constexpr SettingsTable<Record, N> MakeSettingsTable(const char* section,
                                                     const SettingsField<Record> (&fields)[N]) {
    SettingsTable<Record, N> table{section, {}};
    for (std::size_t i = 0; i < N; ++i)
        table.fields[i] = fields[i];
    return table;
}

template <class T> struct RecordOfMember;
template <class Record, class T> struct RecordOfMember<T Record::*> { using type = Record; };

// Writes one field of a record and nothing else: `SaveField<&GeneralSettings::debugLines>(true)`.
template <auto member, class V> void SaveField(V&& value) {
    typename RecordOfMember<decltype(member)>::type r{};
    r.*member = std::forward<V>(value);
    r.save({member});
}

} // namespace calvora
