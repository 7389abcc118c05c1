#pragma once
#include "base/Prompts.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace calvora {

// Answers from queues filled by a test; records every prompt in `shown`.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "notice", "input", "open", "open several", "save", "dialog"
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString filter; // of a file picker
        // The button Return presses in a message.
        std::optional<Answer> defaultButton{};
        std::optional<Chooser> chooser{}; // of a file picker
    };
    QList<Shown> shown;
    QList<Answer> answers;                // for message(); empty → the first button
    QList<std::optional<QString>> inputs; // for input(); empty → cancelled
    QStringList files;                    // for openFile/saveFile as typed; empty → cancelled
    QList<QStringList> fileSets;          // for openFiles as typed; empty → cancelled
    // For exec(): each handler gets the dialog, may fill and press it, and returns the result code.
    QList<std::function<int(QDialog&)>> dialogs;
    // Runs while a message waits for its answer, as the events run under a real box.
    std::function<void(const QString& text)> whileShown;

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                   Answer defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 const QString& accepts) override;
    // The pickers take the default extension as the desktop's dialogs do.
    QString openFile(const FileRequest& request) override;
    QStringList openFiles(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    int exec(QDialog& dialog) override;
    // Recorded as kind "notice"; nothing waits.
    void notify(const QString& text, Icon icon, const QString& title) override;

    QStringList messages() const;
    // The choosers the file pickers were asked in, in order.
    QList<Chooser> choosers() const;
    // Whether a file picker shown with `filter` ("Tiff Files(*.tif)") lists the file at `path`.
    static bool Lists(const QString& filter, const QString& path);
};

} // namespace calvora
