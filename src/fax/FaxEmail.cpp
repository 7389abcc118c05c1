/*
 * Builds a mail message file for a fax's page files in the program's temp folder. Every entry
 * except the cover page is checked to exist and to open before anything is written. Old message
 * files are then removed and the first free numbered name is taken. The MIME text is written to
 * that new file in one step, and the result carries either its path or a message for the user.
 */
#include "fax/FaxEmail.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "fax/FaxSubmission.h"

#include <QDir>
#include <QFile>

namespace calvora {

namespace {
const QByteArray kBoundary = "------=_Nextpart_000_111_222_333.B01";
} // namespace

FaxEmailResult WriteFaxEmail(const ProgramFolders& folders, const QString& subject, const QString& comments,
                             const QStringList& entries, const QString& version, const QString& product) {
    FaxEmailResult result;
    if (entries.isEmpty())
        return result;
    QStringList pages;
    for (const QString& entry : entries) {
        // The cover page entry is not a file and is never attached.
        if (entry == QLatin1String(kCoverPageEntry))
            continue;
        if (!FileExistsB(entry)) {
            result.error = NoFileText(entry, ToFsPath(entry) + QStringLiteral(" does not exist"));
            return result;
        }
        QFile file;
        if (!OpenRegularFile(file, ToFsPath(entry), QIODevice::ReadOnly)) {
            result.error = QStringLiteral("Please close your document Viewer Program and try again as ") +
                           ToFsPath(entry) + QStringLiteral(" is currently showing as in use");
            return result;
        }
        pages << entry;
    }
    // Reached when only cover page entries were given.
    if (pages.isEmpty()) {
        result.error = QStringLiteral("You cannot email a coverpage, you can only send attachments");
        return result;
    }
    QDir temp(folders.temp());
    // Message files from earlier runs are deleted first, so numbering normally starts again at
    // 1.eml.
    for (const QString& old : temp.entryList({QStringLiteral("*.eml")}, QDir::Files))
        temp.remove(old);
    QString target;
    for (int n = 1; n <= 10000 && target.isEmpty(); ++n)
        if (NothingStandsAt(temp.filePath(QString::number(n) + QStringLiteral(".eml"))))
            target = temp.filePath(QString::number(n) + QStringLiteral(".eml"));
    if (target.isEmpty()) {
        result.error =
            QStringLiteral("Please clear the temp directory of eml files. Currently you cannot send emails "
                           "from ") +
            product;
        return result;
    }
    const QByteArray crlf = "\r\n";
    QByteArray text;
    const auto line = [&](const QByteArray& bytes) { text += bytes + crlf; };
    line("Subject: " + ToCp1252(subject));
    line("X-Mailer: Calvora Mailer version " + version.toLatin1() + " Made by the fax window of Calvora.");
    line("Mime-Version: 1.0");
    line("X-Unsent: 1");
    // The parameter drops two leading dashes because each part line is the boundary parameter
    // preceded by "--".
    line("Content-Type: multipart/mixed; boundary=\"" + kBoundary.mid(2) + "\"");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    line("This is a multipart message in MIME-format");
    line("");
    line(kBoundary);
    line("Content-Type: text/plain; charset=\"iso-8859-1\"");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    // CRLF becomes LF first so that lone LF and CRLF both end up as one CRLF.
    line(ToCp1252(comments).replace("\r\n", "\n").replace("\n", crlf));
    line("");
    for (const QString& page : std::as_const(pages)) {
        const QByteArray name = ToCp1252(FileNameAfterLastBackslash(page));
        QFile file;
        // A page that no longer opens at this point is left out of the message without an error.
        if (!OpenRegularFile(file, ToFsPath(page), QIODevice::ReadOnly))
            continue;
        line(kBoundary);
        line("Content-Type: image/tif; name=\"" + name + "\"");
        line("Content-Transfer-Encoding: base64");
        line("Content-Disposition: attachment; filename=\"" + name + "\"");
        line("");
        // Lines of 76 characters, as mail programs expect.
        const QByteArray base64 = file.readAll().toBase64();
        for (qsizetype at = 0; at < base64.size(); at += 76)
            line(base64.mid(at, 76));
    }
    // The boundary with "--" appended closes the message.
    line(kBoundary + "--");
    QString error;
    if (!WriteNewFileAtomically(target, text, &error)) {
        result.error = error;
        return result;
    }
    // fsPath is set only when the file was written.
    result.fsPath = target;
    return result;
}

} // namespace calvora
