#pragma once
// What the settings records share: the conversions of switches at the store's edge, and the table
// of a record's keys, each with its default, that serves both its reading and its writing. The
// table is a constant beside its record, so that a window that saves a field with no row in it
// does not compile. A record gets its reading and its saves from the table (SettingsRecord); a
// save's name says what it writes (saveAll, saveChanged, save of the named fields), and what one Ok
// writes goes in one SettingsWrite.
#include "platform/settings/Settings.h"

#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvora {

// The text stored under a key, or nothing when the key is missing. `application` null: the
// program's own application name for the section.
std::optional<QString> StoredSetting(const char* application, const QString& section, const QString& key);
// The application name of a section's settings file: `application` null is the program's own.
QString SettingsApplication(const char* application, const QString& section);

// A copy of a constant with one member changed: the tables are built by such copies.
template <class T, class M, class V> constexpr T With(T copy, M T::*member, V value) {
    copy.*member = value;
    return copy;
}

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
// is written back. A missing key reads as the row's default text when it has one, else leaves the
// member at the record's start. A row is a constant, so that a record's table is known where its
// fields are saved (see SavedField). A row of its own kind (CustomField) holds a part of a member
// that no pointer names alone: it is read and written with the whole record.
template <class Record> struct SettingsField {
    using Member = std::variant<std::monostate, QString Record::*, std::optional<QString> Record::*,
                                bool Record::*, int Record::*>;

    const char* key = nullptr;
    Member member;
    bool (*isOn)(const QString&) = nullptr; // a switch: how a stored text reads
    const char* on = "1";                   // a switch: what is written
    const char* off = "0";
    int (*parse)(const QString&) = nullptr; // a number: how a stored text reads
    // A row whose stored text reads otherwise than its kind's: replaces the reading.
    void (*readAs)(Record&, const QString& stored) = nullptr;
    // A row of its own kind: what is written; nothing leaves the key as it is.
    std::optional<QString> (*writeAs)(const Record&) = nullptr;
    const char* fallback = nullptr; // read in place of a missing key

    // Not inlined: where the record is a small local, the compiler would warn of the other kinds'
    // accesses that never run.
    [[gnu::noinline]] void read(Record& r, const QString& stored) const {
        if (readAs)
            return readAs(r, stored);
        std::visit(
            [&](auto m) {
                if constexpr (!std::is_same_v<decltype(m), std::monostate>) {
                    using T = std::remove_reference_t<decltype(r.*m)>;
                    if constexpr (std::is_same_v<T, bool>)
                        r.*m = isOn(stored);
                    else if constexpr (std::is_same_v<T, int>)
                        r.*m = parse(stored);
                    else
                        r.*m = stored;
                }
            },
            member);
    }
    // The text to store; nothing leaves the key as it is (an optional value that is not there).
    [[gnu::noinline]] std::optional<QString> write(const Record& r) const {
        if (writeAs)
            return writeAs(r);
        return std::visit(
            [&](auto m) -> std::optional<QString> {
                if constexpr (std::is_same_v<decltype(m), std::monostate>) {
                    return std::nullopt;
                } else {
                    using T = std::remove_cvref_t<decltype(r.*m)>;
                    if constexpr (std::is_same_v<T, bool>)
                        return SwitchText(r.*m, on, off);
                    else if constexpr (std::is_same_v<T, int>)
                        return QString::number(r.*m);
                    else
                        return r.*m;
                }
            },
            member);
    }
    // The same row read otherwise.
    constexpr SettingsField readingAs(void (*reader)(Record&, const QString&)) const {
        return With(*this, &SettingsField::readAs, reader);
    }
    // The same row with a default text, read when the key is missing.
    constexpr SettingsField byDefault(const char* text) const {
        return With(*this, &SettingsField::fallback, text);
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

// A row of its own kind: `readAs` takes the stored text into the record, `writeAs` gives the text
// to store, or nothing to leave the key as it is.
template <class Record>
constexpr SettingsField<Record> CustomField(const char* key, void (*readAs)(Record&, const QString&),
                                            std::optional<QString> (*writeAs)(const Record&)) {
    SettingsField<Record> f{key, std::monostate{}};
    f.readAs = readAs;
    f.writeAs = writeAs;
    return f;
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

// Where a table keeps its rows. A record that repeats (a history entry, a mailbox's sender, a
// device, a modem) is found by its instance, a text given to each reading and writing.
enum class SettingsLayout {
    // One section, a key a row; an instance's keys end in the instance ("faxnumber" + "3").
    KeyPerRow,
    // A section an instance, a key a row.
    SectionPerInstance,
    // A section a row, the instance its key.
    SectionPerRow,
};

// The keys of a record with their members: a record reads every key there is, and a window
// writes the fields it owns, so that a key it does not own stays as stored (or absent). Every
// section of a table lies under one application name.
template <class Record, std::size_t N> struct SettingsTable {
    using Field = SettingsField<Record>;
    using Member = typename Field::Member;

    const char* sectionName; // null where the instance or the row names the section
    std::array<Field, N> fields;
    SettingsLayout layout = SettingsLayout::KeyPerRow;
    const char* application = nullptr; // null: the program's own

    // The same table laid out otherwise, or under another application name.
    constexpr SettingsTable laidOut(SettingsLayout how) const {
        return With(*this, &SettingsTable::layout, how);
    }
    constexpr SettingsTable under(const char* applicationName) const {
        return With(*this, &SettingsTable::application, applicationName);
    }

    constexpr bool hasRow(const Member& m) const { return key(m) != nullptr; }

    // The key of a member's row, for a message that names it.
    constexpr const char* key(const Member& m) const {
        for (const Field& f : fields)
            if (f.member == m)
                return f.key;
        return nullptr;
    }

    // The stored text of one member's row, or nothing when its key is missing.
    std::optional<QString> stored(const Member& m) const {
        for (const Field& f : fields)
            if (f.member == m)
                return storedText(f, {});
        return std::nullopt;
    }

    Record read(const QString& instance = {}) const { return read(Defaults::Rows, instance); }

    // The keys as stored: a missing one leaves its member at the record's start, whatever the
    // row's default (a window that shows a missing key empty).
    Record readStored() const { return read(Defaults::None, {}); }

    // The default text of a member's row, or null when it has none.
    constexpr const char* fallback(const Member& m) const {
        for (const Field& f : fields)
            if (f.member == m)
                return f.fallback;
        return nullptr;
    }

    // The keys a write of the record takes (see SettingsWrite): every key, for an instance of a
    // record that repeats.
    QList<SettingsEntry> allKeys(const Record& r, const QString& instance = {}) const {
        return entries(r, instance, [](const Field&) { return true; });
    }

    // The keys of the named members, and no other.
    QList<SettingsEntry> keysOf(const Record& r, std::initializer_list<SavedField<Record>> owned) const {
        return entries(r, {}, [&](const Field& f) {
            for (const SavedField<Record>& m : owned)
                if (f.member == m.member)
                    return true;
            return false;
        });
    }

    // The keys whose text differs from the stored record's: a key still at its default is not
    // added.
    QList<SettingsEntry> changedKeys(const Record& r) const {
        const Record stored = read();
        return entries(r, {}, [&](const Field& f) { return f.write(r) != f.write(stored); });
    }

private:
    enum class Defaults { Rows, None };

    // The section and key of a row for an instance.
    std::pair<QString, QString> place(const Field& f, const QString& instance) const {
        const QString key = QString::fromLatin1(f.key);
        switch (layout) {
        case SettingsLayout::SectionPerInstance:
            return {instance, key};
        case SettingsLayout::SectionPerRow:
            return {key, instance};
        case SettingsLayout::KeyPerRow:
            break;
        }
        return {QString::fromLatin1(sectionName), key + instance};
    }

    std::optional<QString> storedText(const Field& f, const QString& instance) const {
        const auto [section, key] = place(f, instance);
        return StoredSetting(application, section, key);
    }

    Record read(Defaults defaults, const QString& instance) const {
        Record r{};
        for (const Field& f : fields) {
            std::optional<QString> text = storedText(f, instance);
            if (!text && f.fallback && defaults == Defaults::Rows)
                text = QString::fromLatin1(f.fallback);
            if (text)
                f.read(r, *text);
        }
        return r;
    }

    template <class Owned>
    QList<SettingsEntry> entries(const Record& r, const QString& instance, Owned owned) const {
        QList<SettingsEntry> texts;
        for (const Field& f : fields)
            if (owned(f))
                if (const std::optional<QString> text = f.write(r)) {
                    const auto [section, key] = place(f, instance);
                    texts.append({section, key, *text});
                }
        return texts;
    }
};

// One write of settings: the keys of the records that one Ok owns, gathered, then written by one
// save, all or none across their files, so that an Ok is never kept in part. The verb that gathers a record's
// keys says which of them go: all, changed, or the named fields.
//
// A save returns nothing: on a settings file it cannot write, the store itself warns once and
// keeps none of the refused keys, so a window carries on as it would; what the program writes
// itself and reads back is saved with Refused::KeptForThisRun. A caller that must act on a failed
// write (answer a request, undo its other half) saves with trySave(), whose answer it may not
// drop. Every save, trySave() too, says what becomes of the keys a file refuses.
class SettingsWrite {
public:
    // Every key of the record, or of one instance of a record that repeats.
    template <class Record> SettingsWrite& all(const Record& r, const QString& instance = {}) {
        return add(SettingsRows<Record>::table.application, SettingsRows<Record>::table.allKeys(r, instance));
    }
    // The keys whose text differs from the stored record's: a key still at its default is not added.
    template <class Record> SettingsWrite& changed(const Record& r) {
        return add(SettingsRows<Record>::table.application, SettingsRows<Record>::table.changedKeys(r));
    }
    // The keys of the named members, and no other.
    template <class Record>
    SettingsWrite& fields(const Record& r,
                          std::type_identity_t<std::initializer_list<SavedField<Record>>> owned) {
        return add(SettingsRows<Record>::table.application, SettingsRows<Record>::table.keysOf(r, owned));
    }

    // `refused` says what becomes of keys a file refuses (see Refused): dropped, or, for what the
    // program works out itself and reads back, kept for this run. Every save says which.
    void save(Refused refused) const;
    // The same, false when a settings file did not take the keys (which `refused` then drops or
    // keeps for this run).
    [[nodiscard]] bool trySave(Refused refused) const;

private:
    SettingsWrite& add(const char* application, const QList<SettingsEntry>& keys);

    // The keys by the application name of their file.
    QList<SettingsFileEntries> m_files;
};

// What a settings record gets from its table (`struct TipOptions : SettingsRecord<TipOptions>`):
// its reading and the three saves, each named for what it writes and saying what becomes of keys
// a file refuses (see SettingsWrite).
template <class Record> struct SettingsRecord {
    // The record as stored, a missing key as its row's default; `instance` names one of a record
    // that repeats.
    static Record read(const QString& instance = {}) { return SettingsRows<Record>::table.read(instance); }

    void saveAll(Refused refused, const QString& instance = {}) const {
        SettingsWrite().all(record(), instance).save(refused);
    }
    void saveChanged(Refused refused) const { SettingsWrite().changed(record()).save(refused); }
    void save(std::initializer_list<SavedField<Record>> fields, Refused refused) const {
        SettingsWrite().fields(record(), fields).save(refused);
    }

private:
    const Record& record() const { return static_cast<const Record&>(*this); }
};

template <class Record, std::size_t N>
constexpr SettingsTable<Record, N> MakeSettingsTable(const char* section,
                                                     const SettingsField<Record> (&fields)[N]) {
    SettingsTable<Record, N> table{section, {}, SettingsLayout::KeyPerRow, nullptr};
    for (std::size_t i = 0; i < N; ++i)
        table.fields[i] = fields[i];
    return table;
}

template <class T> struct RecordOfMember;
template <class Record, class T> struct RecordOfMember<T Record::*> { using type = Record; };

// Writes one field of a record and nothing else:
// `SaveField<&GeneralSettings::debugLines>(true, Refused::Dropped)`.
template <auto member, class V> void SaveField(V&& value, Refused refused) {
    typename RecordOfMember<decltype(member)>::type r{};
    r.*member = std::forward<V>(value);
    SettingsWrite().fields(r, {member}).save(refused);
}

} // namespace calvora
