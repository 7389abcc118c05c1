#include "support/ScriptedPrompter.h"

#include <QDialog>

namespace calvora {

Answer ScriptedPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    shown.append({QStringLiteral("message"), text, title, buttons, icon});
    return answers.isEmpty() ? FirstButton(buttons) : answers.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title, const QString&) {
    shown.append({QStringLiteral("input"), prompt, title});
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

QString ScriptedPrompter::openFile(const QString& caption, const QString&, const QString&) {
    shown.append({QStringLiteral("open"), caption, caption});
    return files.isEmpty() ? QString() : files.takeFirst();
}

QStringList ScriptedPrompter::openFiles(const QString& caption, const QString&, const QString&) {
    shown.append({QStringLiteral("open several"), caption, caption});
    return fileSets.isEmpty() ? QStringList() : fileSets.takeFirst();
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString&, const QString&) {
    shown.append({QStringLiteral("save"), caption, caption});
    return files.isEmpty() ? QString() : files.takeFirst();
}

int ScriptedPrompter::exec(QDialog& dialog) {
    shown.append({QStringLiteral("dialog"), dialog.windowTitle(), dialog.windowTitle()});
    if (dialogs.isEmpty())
        return QDialog::Rejected;
    return dialogs.takeFirst()(dialog);
}

void ScriptedPrompter::notify(const QString& text, Icon icon, const QString& title) {
    shown.append({QStringLiteral("notice"), text, title, Buttons::Ok, icon});
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("message"))
            out << s.text;
    return out;
}

} // namespace calvora
