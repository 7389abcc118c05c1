/*
 * Each prompt appends a Shown record to `shown` and then takes the next scripted answer from its
 * own queue. When a queue is empty, the answer falls back: the first button for a message, nullopt
 * for input, an empty path or list for the pickers, and Rejected for a dialog. Paths from the file
 * pickers go through WithDefaultExtension with the request's default extension. messages() and
 * choosers() read the record back, in the order the prompts came.
 */
#include "support/ScriptedPrompter.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

namespace calvora {

Answer ScriptedPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                                 Answer defaultButton) {
    // The message is recorded before whileShown runs, so the callback already finds it in `shown`.
    shown.append({QStringLiteral("message"), text, title, buttons, icon, {}, defaultButton});
    // whileShown runs before an answer is taken, so a callback that appends to `answers` decides
    // this message's answer.
    if (whileShown)
        whileShown(text);
    return answers.isEmpty() ? FirstButton(buttons) : answers.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title, const QString&,
                                               const QString&) {
    // The default text and the accepted characters are ignored; only the queue decides the result.
    shown.append({QStringLiteral("input"), prompt, title, Buttons::Ok, Icon::None, {}});
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

namespace {

// The caption serves as both text and title; no default button is recorded, and the request's
// chooser is kept for choosers().
ScriptedPrompter::Shown picker(const char* kind, const FileRequest& request) {
    return {QString::fromLatin1(kind),
            request.caption,
            request.caption,
            Buttons::Ok,
            Icon::None,
            request.filter,
            {},
            request.chooser};
}

} // namespace

QString ScriptedPrompter::openFile(const FileRequest& request) {
    shown.append(picker("open", request));
    return files.isEmpty() ? QString() : WithDefaultExtension(files.takeFirst(), request.defaultExtension);
}

QStringList ScriptedPrompter::openFiles(const FileRequest& request) {
    shown.append(picker("open several", request));
    // An empty queue gives an empty list; otherwise each path in the set gets the default
    // extension.
    QStringList chosen = fileSets.isEmpty() ? QStringList() : fileSets.takeFirst();
    for (QString& file : chosen)
        file = WithDefaultExtension(file, request.defaultExtension);
    return chosen;
}

QString ScriptedPrompter::saveFile(const FileRequest& request) {
    shown.append(picker("save", request));
    return files.isEmpty() ? QString() : WithDefaultExtension(files.takeFirst(), request.defaultExtension);
}

int ScriptedPrompter::exec(QDialog& dialog) {
    shown.append(
        {QStringLiteral("dialog"), dialog.windowTitle(), dialog.windowTitle(), Buttons::Ok, Icon::None, {}});
    // With no handler queued, the dialog is never run.
    if (dialogs.isEmpty())
        return QDialog::Rejected;
    return dialogs.takeFirst()(dialog);
}

void ScriptedPrompter::notify(const QString& text, Icon icon, const QString& title) {
    shown.append({QStringLiteral("notice"), text, title, Buttons::Ok, icon, {}});
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    // Only kind "message" counts; notices and pickers are left out.
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

QList<Chooser> ScriptedPrompter::choosers() const {
    QList<Chooser> out;
    for (const Shown& s : shown)
        if (s.chooser)
            out << *s.chooser;
    return out;
}

bool ScriptedPrompter::Lists(const QString& filter, const QString& path) {
    // The patterns stand between the last parentheses, separated by blanks, as a Qt dialog reads them.
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    // For "Tiff Files(*.tif)", open is 10 and close is 16, so the patterns are "*.tif". Without a
    // matching pair of parentheses, the whole filter is used as the patterns.
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    // Only the file name is matched, so the folders in `path` never affect the result.
    return QDir::match(patterns.split(u' ', Qt::SkipEmptyParts), QFileInfo(path).fileName());
}

} // namespace calvora
