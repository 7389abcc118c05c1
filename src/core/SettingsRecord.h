#pragma once
// What the settings records share: one section of the program's settings, a key that may be
// absent (its default depends on who reads it), and the conversions of switches at the store's edge.
#include <QString>
#include <optional>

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

private:
    QString m_name;
};

// A switch as it is stored: `on` or `off`.
inline QString SwitchText(bool value, const char* on = "1", const char* off = "0") {
    return QString::fromLatin1(value ? on : off);
}

} // namespace calvora
