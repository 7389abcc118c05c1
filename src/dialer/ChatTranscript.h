#pragma once
// The chat panel's transcript: entries of the local user, the other party and the missed and
// rejected call log, kept as the body of a rich-text document and shown as HTML.
#include <QList>
#include <QString>

namespace calvora {

class ChatTranscript {
public:
    // Appends the entry of `updateType` ("local", "remote", "dialermissed", "dialerrejected"); false
    // for any other type. A transcript longer than 10000 characters loses its first entry.
    bool append(const QString& updateType, const QString& data, const QString& ownName,
                const QString& otherName);
    // The body: entries each ending in "\par".
    const QString& body() const { return m_body; }
    // The rich-text document around the body.
    QString document() const;
    // The same entries as HTML for the rich-text box.
    QString html() const;

    // trim(trim(trim(salutation) + first) + last), or "You".
    static QString OwnName(const QString& salutation, const QString& firstName, const QString& lastName);
    // The last non-blank line of the number box, or "Other party".
    static QString OtherPartyName(const QString& numberBox);

private:
    struct Entry {
        QString type, name, data;
    };
    QString m_body;
    QList<Entry> m_entries;
};

} // namespace calvora
