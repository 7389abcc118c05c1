#pragma once
// How the program opens a file in its folders: never through a link, never waiting on a FIFO or a
// device, and only a regular file. Anyone who can write into a folder could put a FIFO at a name
// the program reads (an open that never returns) or a link that leads a write elsewhere.
#include <QIODevice>
#include <QString>
#include <optional>

class QFile;

namespace calvora {

// Opens `file` on the regular file at `fsPath`. WriteOnly and ReadWrite create the file where
// nothing stands; WriteOnly without Append (or with Truncate) empties it once it is known to be a
// regular file. Anything else at the name is not opened, and stays where it is. False with the
// reason naming the file and what stands there: "… is a link", "… is a folder", "… is a pipe",
// "… is a device", "… is a socket", or the system's reason.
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

// For a name that may be a user's own link (a file he chose): whether it leads to a regular file
// that opens for reading. A FIFO or a device it leads to is neither opened nor waited on.
bool RegularFileOpensThrough(const QString& fsPath);

// What stands at `fsPath` itself, as a message names it ("a file", "a folder", "a link", "a pipe",
// "a device", "a socket"); empty where nothing does.
QString WhatStandsAt(const QString& fsPath);

} // namespace calvora
