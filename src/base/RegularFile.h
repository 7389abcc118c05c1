#pragma once
// How the program opens a file in its folders: never through a link, never waiting on a FIFO or a
// device, and only a regular file. Anyone who can write into a folder could put a FIFO at a name
// the program reads (an open that never returns) or a link that leads a write elsewhere. Every
// look at a name and every open of one is here; the writers of whole files are in base/FileWriters.h.
#include <QIODevice>
#include <QString>
#include <optional>

class QFile;

namespace calvora {

// Who may read a file the program makes new. Nobody but its owner may ever write it: a file others
// may write is one the start refuses to trust.
// - AsUmask: what the user's umask lets (0644 under 022, 0640 under 027), the group's and others'
//   write bits taken away, the owner's reading and writing kept;
// - OwnerAlone: the owner only (0600) whatever the umask, for a file that holds a secret (the
//   settings with their passwords and the mail account, the known workstations).
enum class Readers { AsUmask, OwnerAlone };
// The mode of a new file for `readers`, under the umask the program runs with.
unsigned NewFileMode(Readers readers);

// Opens `file` on the regular file at `fsPath`. WriteOnly and ReadWrite create the file where
// nothing stands (made as Readers::AsUmask); WriteOnly without Append (or with Truncate) empties it once it
// is known to be a regular file. A file opened to be written has no other name: a second hard link
// would take what is written. Anything else at the name is not opened, and stays where it is. False with
// the reason naming the file and what stands there: "… is a link", "… is a folder", "… is a pipe", "… is a
// device", "… is a socket", "… is a file with another name too", or the system's reason.
bool OpenRegularFile(QFile& file, const QString& fsPath, QIODevice::OpenMode mode, QString* error = nullptr);

// The whole content of the regular file at `fsPath`, opened as above; none with the reason.
std::optional<QByteArray> ReadRegularFile(const QString& fsPath, QString* error = nullptr);

// The same for a library that reads or writes by descriptor: `flags` as for ::open (O_RDONLY,
// O_WRONLY or O_RDWR, with O_CREAT, O_TRUNC or O_APPEND). The descriptor, or -1 with the reason.
int OpenRegularDescriptor(const QString& fsPath, int flags, QString* error = nullptr);

// For a file a library opens by its name (a database, a settings file): true when a regular file
// or nothing stands at `fsPath` itself, false with the reason as above. What the library then opens
// is not held by this look; it keeps a FIFO or a link planted earlier from being opened.
bool RegularFileOrNothingAt(const QString& fsPath, QString* error = nullptr);

// For a file the program writes at its own name (appends to, writes in place or replaces): true
// when nothing stands at `fsPath`, or a regular file with no other name (a file with a second hard
// link is written through to that name too). False with the reason as above, "… is a file with
// another name too" for a second hard link.
bool OwnFileOrNothingAt(const QString& fsPath, QString* error = nullptr);

// For a name that may be a user's own link (a file he chose): whether it leads to a regular file
// that opens for reading. A FIFO or a device it leads to is neither opened nor waited on.
bool RegularFileOpensThrough(const QString& fsPath);

// Why the user the program runs as cannot read what stands at `fsPath` (a folder: list it and
// enter it), in the system's words ("Permission denied"); "" where it can, or where nothing stands.
// A file that is there but cannot be read is told so, not as missing alone.
QString WhyUnreadable(const QString& fsPath);

// What stands at `fsPath` itself, as a message names it ("a file", "a folder", "a link", "a pipe",
// "a device", "a socket"); empty where nothing does.
QString WhatStandsAt(const QString& fsPath);

// Which file a name stands for: another file renamed or linked in its place has another.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The file open as the descriptor `fd`; none when it cannot be looked at.
std::optional<FileIdentity> IdentityOfOpen(int fd);
// The regular file that stands at `fsPath` itself; none for a link (wherever it leads), a folder, a
// FIFO or nothing.
std::optional<FileIdentity> RegularFileAt(const QString& fsPath);

// For a file of the program's folders at a name of its own (a list, a picture, the tips): true
// when a regular file or nothing stands at `fsPath`. Anything else there (a folder, a link, a
// pipe, a device) is not to be used: false, and told once for the program, naming the file and
// what it is, "… is a link: it is not used, and it is left where it is", on the error log
// "err" + `tag` (standard error where the log cannot take it).
bool RegularFileOrNothingTold(const QString& fsPath, const QString& tag);
// The same for a file the program appends to at a name of its own (a call log, the list of
// notices passed over): a file with a second hard link is told and left as a link is.
bool OwnFileOrNothingTold(const QString& fsPath, const QString& tag);
// Where RegularFileOrNothingTold tells: the error log, set when the logs are configured
// (ConfigureLogs); until then standard error. True when the teller's log took the text.
using RefusalTeller = bool (*)(const QString& tag, const QString& text);
void TellRefusalsThrough(RefusalTeller teller);

} // namespace calvora
