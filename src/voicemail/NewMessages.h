#pragma once
// The program-wide counts of new voice messages and new faxes, and the two captions built from
// them. They are counted from the store at start-up and raised by one for each message or fax that
// arrives afterwards, as the line that stored it signals (wired where a line is assembled); nothing lowers
// them when messages are played or deleted. The main window and the dialer show the captions and the
// "mail"/"nomail" picture when `captionsUpdated` fires.
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "voicemail/MessageStore.h"

#include <QObject>
#include <QString>

namespace calvora {

class Database;

class NewMessages : public QObject {
    Q_OBJECT
public:
    static NewMessages& instance();

    qint32 NewVoiceCount = 0;
    qint32 NewFaxCount = 0;
    QString ShortCaption; // for a minimized window
    QString LongCaption;  // for a window that is not minimized
    // The picture of the message buttons: "mail" or "nomail".
    QString ImageKey;

    // Counts the new messages of every mailbox folder (a ".new" marker whose content exists),
    // stores the counts and updates the captions. When the mailbox table cannot be read it returns
    // false and changes nothing.
    bool CountNewMessages(Database& voiceDb, const ProgramFolders& folders);
    // Adds the new messages of one mailbox folder, from its listing, to the two counters.
    static void CountFolder(const MessageStore::FolderListing& folder, qint32& voice, qint32& fax);
    // Stores counts made from listings the start-up check already had, and updates the captions.
    void SetCounts(qint32 voice, qint32 fax);
    // Builds the captions and the picture from the counts for the running edition, then tells the
    // windows.
    void UpdateMessageCaptions();
    // A message or fax has been stored.
    void AddVoiceMessage();
    void AddFax();

    // Whether the dialer window takes the captions (by its own window state) in this edition.
    bool dialerTakesCaption() const;
    // Whether the dialer's mail button and toolbar button show the picture.
    bool dialerShowsPicture() const;

    // The running edition, which decides the captions; set at start-up.
    void setEdition(const Edition& edition) { m_edition = edition; }

    // Back to the state at program start (a clean shutdown, tests).
    void reset();

signals:
    void captionsUpdated();

private:
    Edition m_edition = Edition::forCode(QStringLiteral("4"));
};

} // namespace calvora
