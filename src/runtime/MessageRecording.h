#pragma once
// What a recording by phone leaves in the message store: the names of a voice message's files and
// of a greeting work file, the caller information file, the markers, the message-waiting request
// and the queued move of a recorded greeting. Paths are file-system paths.
#include "base/ProgramFolders.h"
#include "voicemail/MessageNames.h"

#include <QString>

namespace calvora {

class Database;

// The window number of a tag "Index n": the text after the first blank, trimmed.
QString WindowNumber(const QString& tag);
// The path with its last three characters replaced by `extension` ("txt" -> "wav").
QString WithExtension3(const QString& path, const QString& extension);

// The ".txt" path of the first free message "v" + window + N (N from 1 to 1,000,000) in the mailbox
// folder (see TakenNames). The reservation takes it.
// "" when every number is taken.
QString ChooseMessageFile(const QString& mailboxFolder, const QString& windowNumber,
                          NameReservation& reservation);
// The first free greeting work file AppFolder + "temp/" + window + I + "temp.wav", reserved likewise.
QString ChooseGreetingWorkFile(const ProgramFolders& folders, const QString& windowNumber,
                               NameReservation& reservation);

// The greeting a Record Greeting saves: AppFolder + "uservox/" + the script's file name, or + the
// variable's value + ".wav". "" when the name is refused: a file name of 2 characters or fewer, an
// empty value, or a name that would leave "uservox" (a value may name no folder at all).
QString RecordGreetingTarget(const ProgramFolders& folders, bool fromFile, const QString& name);

struct CallerInfo {
    QString calledId; // only on lines that report the called number; "" otherwise
    QString callerId;
    QString callerName;
    QString callerCompany;
};
// The caller information of a message: one CR LF line per known item, in Windows-1252.
// `calledLabel` is "Called ID: " or, for a message saved by the hang-up, "Called ID:".
QByteArray MessageInfoText(const CallerInfo& info, const QString& calledLabel);
bool WriteMessageInfo(const QString& messageFile, const CallerInfo& info, const QString& calledLabel);
// Creates the empty file of the message's base name with the extension, durably.
bool CreateMarker(const QString& messageFile, const QString& extension);
// The value of "LastMessage": the message's ".wav" from "\box" on, in stored form.
QString LastMessageValue(const QString& messageFile);

// A call-out to the number once the line is free.
bool QueueMessageWaiting(Database& voiceDb, const QString& number);

} // namespace calvora
