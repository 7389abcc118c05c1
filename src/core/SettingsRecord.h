#pragma once
// What the settings records share: one section of the program's settings, a key that may be
// absent (its default depends on who reads it), the conversions of switches at the store's edge,
// and the table of a record's keys that serves both its reading and its writing.
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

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
// is written back. A missing key leaves the member at the record's default.
template <class Record> struct SettingsField {
    using Member =
        std::variant<QString Record::*, std::optional<QString> Record::*, bool Record::*, int Record::*>;

    QString key;
    Member member;
    std::function<void(Record&, const QString& stored)> read;
    // The text to store; nothing leaves the key as it is (an optional value that is not there).
    std::function<std::optional<QString>(const Record&)> write;
};

// A text kept as stored.
template <class Record> SettingsField<Record> TextField(const char* key, QString Record::*member) {
    return {QString::fromLatin1(key), member,
            [member](Record& r, const QString& stored) { r.*member = stored; },
            [member](const Record& r) { return std::optional<QString>(r.*member); }};
}

// A text that may be absent: absent it stays absent.
template <class Record>
SettingsField<Record> OptionalField(const char* key, std::optional<QString> Record::*member) {
    return {QString::fromLatin1(key), member,
            [member](Record& r, const QString& stored) { r.*member = stored; },
            [member](const Record& r) { return r.*member; }};
}

// A switch: `isOn` tells how a stored text reads, `on` and `off` are written.
template <class Record>
SettingsField<Record> SwitchField(const char* key, bool Record::*member, bool (*isOn)(const QString&),
                                  const char* on = "1", const char* off = "0") {
    return {QString::fromLatin1(key), member,
            [member, isOn](Record& r, const QString& stored) { r.*member = isOn(stored); },
            [member, on, off](const Record& r) {
                return std::optional<QString>(SwitchText(r.*member, on, off));
            }};
}

// A whole number, read by `parse` and written in plain decimal.
template <class Record>
SettingsField<Record> NumberField(const char* key, int Record::*member, int (*parse)(const QString&)) {
    return {QString::fromLatin1(key), member,
            [member, parse](Record& r, const QString& stored) { r.*member = parse(stored); },
            [member](const Record& r) { return std::optional<QString>(QString::number(r.*member)); }};
}

// The keys of one section with their members: a record reads every key there is, and a window
// writes the fields it owns, so that a key it does not own stays as stored (or absent).
template <class Record> class SettingsTable {
public:
    using Field = SettingsField<Record>;
    using Member = typename Field::Member;

    SettingsTable(QString section, std::vector<Field> fields)
        : m_section(std::move(section)), m_fields(std::move(fields)) {}

    const SettingsSection& section() const { return m_section; }

    Record read() const {
        Record r{};
        for (const Field& f : m_fields)
            if (const std::optional<QString> stored = m_section.optional(f.key))
                f.read(r, *stored);
        return r;
    }

    // Writes the keys of the named members, and no other.
    void save(const Record& r, std::initializer_list<Member> owned) const {
        for (const Member& m : owned)
            for (const Field& f : m_fields)
                if (f.member == m)
                    m_section.save(f.key, f.write(r));
    }

private:
    SettingsSection m_section;
    std::vector<Field> m_fields;
};

// Writes one field of a record and nothing else: `SaveField(&StatusWindowSettings::show, true)`.
template <class Record, class T, class V> void SaveField(T Record::*member, V&& value) {
    Record r{};
    r.*member = std::forward<V>(value);
    r.save({member});
}

} // namespace calvora
