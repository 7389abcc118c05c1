#pragma once
// The writers of files by name: whole files put in place through a temporary name, new names
// taken only where nothing stands, and every byte of a write checked. This is the one table of
// which writer serves which file; what each does with what stands at the name, where its temporary
// file lies and which rights the new file takes are options of FileReplacement, which no caller
// does by hand.
//
//   a file of the program's folders, written whole (a message's
//     caller information or marker, a schedule, a comment, the
//     copy of a damaged settings file)                          WriteFileAtomically
//   a record of the program folder, read back and trusted
//     ("folders.judged", "orphans.told", "workstations.known",
//     "libraries.checked", a mail's tries)                      WriteRecord; FileReplacement with
//                                                                 RecordOptions where it is made
//                                                                 before its content is known
//   the settings files, several saved together                  FileReplacement: stageThrough
//                                                                 (QSettings writes the text),
//                                                                 then placeTogether
//   a file the user chose (a script, a broadcast list, cover
//     data, a saved page, a block)                              WriteChosenFileAtomically
//   a file at a name nothing may stand at yet (a copy, a
//     received message's files)                                 WriteNewFileAtomically
//   the same, written as it goes                                CreateNewFile
//   a file already made, moved to a name nothing stands at      RenameToNewName
//   a recording, written as it goes                             media::CommittedFile
//   a throw-away copy (a prompt with its lead-in silence, a
//     preview)                                                  WriteScratchFile
//   kept or throw-away, as the caller is asked                  WriteWholeFile
//   a log, appended to; a file written in place                 OpenRegularFile (RegularFile.h)
//
// OpenRegularFile refuses a file with a second name as it refuses a link.
#include "base/FileReplacement.h"
#include "base/RegularFile.h"

#include <QString>

class QFile;
class QFileDevice;

namespace calvora {

// Writes all of `content` to the open file, after what its buffer holds, through its descriptor;
// false with the system's reason (no path). Qt takes a write the disk cut short for a smaller
// success and then keeps no reason for it ("Unknown error"). Qt's position of the file is left as
// it was: a caller that goes on writing through Qt seeks first.
bool WriteAll(QFileDevice& file, const QByteArray& content, QString* reason = nullptr);
// The same through the descriptor `fd` alone.
bool WriteAll(int fd, const QByteArray& content, QString* reason = nullptr);
// Writes a whole file through a temporary name and renames it into place, syncing the folder, so
// a crash leaves either the old or the new content (FileReplacement). For a file of the program's
// folders at a name of its own: the file is put at `fsPath` itself, replacing whatever stands there
// (a link, never what it leads to; a pipe, a device), and never written through it; a folder
// there refuses it. A new file is made for `readers`; a replaced regular file keeps the rights it had
// (a secret's file is owner-only all the same). Returns false with a reason on failure.
bool WriteFileAtomically(const QString& fsPath, const QByteArray& content, QString* error = nullptr,
                         Readers readers = Readers::AsUmask);
// How a record of the program folder is written: at its temporary name "<name>.next", where the
// file a killed write left is made anew; only in place of a regular file of one name, or where
// nothing stands. Anything else at either name is refused, named with what it is, and left where
// it is, so that the caller tells it: a record is trusted as it is read back.
FileReplacement::Options RecordOptions(Readers readers = Readers::AsUmask);
// Writes a whole record so. False with the reason, naming the file.
bool WriteRecord(const QString& fsPath, const QByteArray& content, FileReplacement::Sync sync,
                 QString* error = nullptr, Readers readers = Readers::AsUmask);
// The same for a file the user chose himself (in a file dialog, or the script he opened): a link
// of his at the name is followed, as desktop programs do, and the file it leads to is replaced
// (only a regular file, or a name where nothing stands).
bool WriteChosenFileAtomically(const QString& fsPath, const QByteArray& content, QString* error = nullptr);
// Writes a throw-away file (a copy made to be played, a preview) in place, without the syncs that
// only a file kept through a crash needs. False with a reason, and the file removed, unless every
// byte was written: a full disk leaves no half file to be used.
bool WriteScratchFile(const QString& fsPath, const QByteArray& content, QString* error = nullptr);
// Whether a file written whole must survive a crash (kept) or is thrown away after use (scratch),
// for writers that make both.
enum class FileUse { Kept, Scratch };
// WriteFileAtomically for a kept file, WriteScratchFile for a scratch one: both at the program's
// own names.
bool WriteWholeFile(const QString& fsPath, const QByteArray& content, FileUse use, QString* error = nullptr);
// As WriteFileAtomically, for a file that must not replace anything: false when the name is
// taken, also by a folder, a link or a file that appeared meanwhile.
bool WriteNewFileAtomically(const QString& fsPath, const QByteArray& content, QString* error = nullptr);
// Makes the parent folder's entries durable after a rename into it.
void SyncFolderOf(const QString& fsPath);

// Every name the program makes for a file it receives or copies (a received fax, a message, a
// forward, an upload, a mail file, a page to send, a print job) is free only where nothing at all
// stands: no file, folder, link (a broken one too) or FIFO.
bool NothingStandsAt(const QString& fsPath);
// What became of a new file's name.
enum class NewName { Made, Taken, Failed };
// Creates `fsPath` for `readers` and opens `file` on it for writing, only where nothing stands at
// the name and never through a link. Taken means something stands there (try the next name);
// Failed, with the reason naming the file, that no file can be made there.
NewName CreateNewFile(QFile& file, const QString& fsPath, QString* error = nullptr,
                      Readers readers = Readers::AsUmask);
// Renames `from` to `to` only where nothing stands at `to`; never replaces, never follows a link.
NewName RenameToNewName(const QString& from, const QString& to, QString* error = nullptr);
} // namespace calvora
