/*
 * Keeps one program-wide tally of new voice messages and faxes. CountNewMessages reads the mailbox
 * rows, adds each folder's ".new" markers that have their content through CountFolder, and passes
 * the totals to SetCounts. AddVoiceMessage and AddFax raise one count each. Every path ends in
 * UpdateMessageCaptions, which builds the captions and picture for the edition held in m_edition,
 * then emits captionsUpdated.
 */
#include "voicemail/NewMessages.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "voicemail/MessageStore.h"

namespace calvora {

using namespace MessageStore;

NewMessages& NewMessages::instance() {
    // A function-local static, built on the first call; every caller shares this one object and
    // its counts.
    static NewMessages counts;
    return counts;
}

void NewMessages::reset() {
    NewVoiceCount = 0;
    NewFaxCount = 0;
    ShortCaption.clear();
    LongCaption.clear();
    ImageKey.clear();
    // The edition returns to the same default the member starts with, so captions built after
    // reset follow that edition until setEdition is called again.
    m_edition = Edition::forCode(QStringLiteral("4"));
}

bool NewMessages::CountNewMessages(Database& voiceDb, const ProgramFolders& folders) {
    const std::optional<QStringList> numbers = MailboxNumbers(voiceDb);
    // The old counts and captions stay, and no signal is emitted.
    if (!numbers)
        return false;
    qint32 voice = 0;
    qint32 fax = 0;
    for (const QString& number : *numbers)
        if (!number.isEmpty()) // a mailbox without a folder (made since the start-up check) holds nothing yet
            CountFolder(FolderListing(MailboxFolder(folders, number)), voice, fax);
    SetCounts(voice, fax);
    return true;
}

void NewMessages::CountFolder(const FolderListing& folder, qint32& voice, qint32& fax) {
    for (const QString& pattern : {QStringLiteral("v*.new"), QStringLiteral("f*.new")})
        folder.forEachMatch(pattern, [&](const QString& marker) {
            // Only a lower-case "v" makes a voice message; any other letter is tested as a fax.
            const bool isVoice = marker.at(0) == u'v';
            // The listing tells whether the content is there; no file is opened.
            if (folder.hasSibling(marker, ContentExtension(!isVoice)))
                ++(isVoice ? voice : fax);
        });
}

void NewMessages::SetCounts(qint32 voice, qint32 fax) {
    NewVoiceCount = voice;
    NewFaxCount = fax;
    UpdateMessageCaptions();
}

void NewMessages::UpdateMessageCaptions() {
    const Edition& e = m_edition;
    const QString v = QString::number(NewVoiceCount);
    const QString f = QString::number(NewFaxCount);
    const QString title = Trim(e.ProductTitle);
    // A voice-only edition with 3 new messages gives "3 V" and "<title>   3 Voice"; an edition
    // with neither fax nor voice shows the title alone.
    if (!e.FaxEnabled && e.VoiceEnabled) {
        ShortCaption = v + QStringLiteral(" V");
        LongCaption = title + QStringLiteral("   ") + v + QStringLiteral(" Voice");
    } else if (!e.FaxEnabled) {
        ShortCaption = title;
        LongCaption = title;
    } else {
        ShortCaption = v + QStringLiteral(" V,") + f + QStringLiteral(" F");
        LongCaption =
            title + QStringLiteral("   ") + v + QStringLiteral(" Voice, ") + f + QStringLiteral(" Fax");
    }
    // These edition checks come after the feature branches and replace their captions; an answer
    // phone shows both counts even without fax.
    if (e.isAnswerPhone()) {
        ShortCaption = v + QStringLiteral(" V,") + f + QStringLiteral(" F");
        LongCaption = v + QStringLiteral(" Voice, ") + f + QStringLiteral(" Fax");
    } else if (e.isFaxServer() || e.isWorkstation()) {
        // These editions keep no voice messages of their own: only faxes count.
        ShortCaption = f + QStringLiteral(" Fax");
        LongCaption = title + QStringLiteral(" -  ") + f + QStringLiteral(" Fax");
        // Zeroed before the picture is chosen, so only faxes turn these editions' picture to
        // "mail"; each AddVoiceMessage is zeroed again here.
        NewVoiceCount = 0;
    }
    if (!e.VoiceEnabled)
        ImageKey = QStringLiteral("mail");
    else
        ImageKey = NewVoiceCount != 0 || NewFaxCount != 0 ? QStringLiteral("mail") : QStringLiteral("nomail");
    emit captionsUpdated();
}

void NewMessages::AddVoiceMessage() {
    ++NewVoiceCount;
    UpdateMessageCaptions();
}

void NewMessages::AddFax() {
    ++NewFaxCount;
    UpdateMessageCaptions();
}

// The same three editions whose captions UpdateMessageCaptions replaces.
bool NewMessages::dialerTakesCaption() const {
    return m_edition.isAnswerPhone() || m_edition.isFaxServer() || m_edition.isWorkstation();
}

bool NewMessages::dialerShowsPicture() const {
    return m_edition.VoiceEnabled && m_edition.DialerEnabled;
}

} // namespace calvora
