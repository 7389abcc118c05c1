#pragma once
// The binary layouts of script files (".cfe", also "voicefax.bin" and block files) and answer
// schedule files (".tim"): little-endian, texts as a 16-bit length and Windows-1252 bytes, no
// padding. Files are outside input: the readers refuse anything truncated, negative or oversized
// with a reason and never allocate more than the file actually holds.
#include "script/ScriptRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class QIODevice;

namespace calvora {

// Longest text a 16-bit signed length can announce, in bytes.
constexpr int kMaxFileText = 32767;
// Notes beyond this many bytes are not read.
constexpr int kMaxNotesRead = 20000;

struct ScriptFileContent {
    int16_t FormatVersion = 1;
    QString CarriedText1;
    QString CarriedText2;
    QList<ScriptAction> Actions;
    QList<ScriptVariable> Variables;
    // Absent when the file ends right after its variable records (block files).
    std::optional<QString> Notes;
};

// Writes the layout with FormatVersion 1 and ten empty reserved texts; notes, when present, are
// followed by ten spaces. Fails with a reason when a count or text does not fit its field.
std::optional<QByteArray> EncodeScriptFile(const ScriptFileContent& content, QString* error);
// Reads a whole script file. Notes are trimmed of spaces at both ends.
bool DecodeScriptFile(QIODevice& in, ScriptFileContent& out, QString* error);
// Checks that the records form the tree a script shows: the root first, keys present and unique,
// every parent named before its child.
bool CheckScriptStructure(const QList<ScriptAction>& actions, QString* error);

// A block file is a script file whose first and last records frame the block.
struct ActionBlock {
    QList<ScriptAction> Actions;
    QList<ScriptVariable> Variables;
};
bool DecodeBlockFile(QIODevice& in, ActionBlock& out, QString* error);
// Keys unique, and no record names itself or a later record as its parent.
bool CheckBlockStructure(const QList<ScriptAction>& block, QString* error);

std::optional<QByteArray> EncodeSchedule(const QList<AnswerScheduleEntry>& entries, QString* error);
bool DecodeSchedule(QIODevice& in, QList<AnswerScheduleEntry>& out, QString* error);

// The answer schedule file beside a script: its final ".cfe" (any case) becomes ".tim"; a path
// without that suffix gets ".tim" appended, so it never names the script itself.
QString SchedulePathFor(const QString& scriptPath);

} // namespace calvora
