#pragma once
// Path, text and file helpers shared by every subsystem.
#include "base/FileWriters.h"
#include "base/RegularFile.h"

#include <QString>

namespace calvora {

// Stored paths (script files, tables, the workstation protocol) use "\"; the file system uses "/".
// These two convert at that boundary and nowhere else.
QString ToFsPath(const QString& storedPath);
QString ToStoredPath(const QString& fsPath);

// -1 when the trimmed path is not empty, its fourth character from the end is "." and the file
// opens for reading; else 0. Accepts both separators.
int FileExists(const QString& path);
bool FileExistsB(const QString& path);
// That the file at `path` cannot be read, named with its path and the system's reason; empty where
// nothing that can be read stands there.
QString UnreadableText(const QString& path);
// What to tell of `path` where FileExists found no file: `missing`, the message users know, and
// where a file stands there that cannot be read, that on a line of its own after it.
QString NoFileText(const QString& path, const QString& missing);
QString FileNameOfPath(const QString& path);
QString FileNameAfterLastBackslash(const QString& path);
QString FolderOfPath(const QString& path);
QString DriveOfPath(const QString& path);
QString SqlQuote(const QString& text);
QString StripDoubleQuotes(const QString& text);
QString ZeroPad(const QString& text, int width);
QString NormalizeTimeHHMM(const QString& text);
QString DayName(int day);
int DayNumber(const QString& name);
QString SystemDirectory();
// Shows the message of a file error; 0 retry, 1 next statement, 2 give up, 3 no decision.
int FileErrorPrompt(int errorNumber);

// The login name of the user `uid`, or its number where it has none.
QString UserName(unsigned uid);

// True when the file system that holds `fsPath` (a file or folder, which need not exist yet) has
// less room left than a database needs to work or a short recording to be kept, or no room for a
// new file at all (every file entry in use).
bool DiskIsFull(const QString& fsPath);
// "The disk of the folder /x/ is full (12 KB free)", or "(5000 KB free, but no new file can be
// made)": the folder that holds `fsPath`, or the folder
// itself when `fsPath` is one.
QString DiskFullText(const QString& fsPath);
// True when the disk of `fsPath` has bytes left but no room for a new file (every file entry in
// use).
bool OnlyFilesUsedUp(const QString& fsPath);
// `failure` ("The folder /x/y cannot be created."), led by the full disk when the disk of `fsPath`
// is full ("The disk of the folder /x/ is full (0 KB free): the folder /x/y cannot be created.").
QString NamingAFullDisk(const QString& fsPath, const QString& failure);

} // namespace calvora
