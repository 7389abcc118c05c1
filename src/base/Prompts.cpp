/*
 * Keeps one process-wide prompter behind Prompts(): until SetPrompter installs one, a lazily made
 * prompter writes messages to the error output and refuses input, pickers and dialogs. A cancel
 * flag, set by CancelPrompts or FinalMessage and cleared only by SetPrompter, makes Prompts()
 * return a prompter that shows nothing and answers Cancel.
 */
#include "base/Prompts.h"

#include <QFileInfo>
#include <cstdio>

namespace calvora {

namespace {

// Before the application installs its prompter nobody can answer: say it on the error output.
class UnattendedPrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons, Icon, const QString& title, Answer defaultButton) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        // Returning the default lets the caller go on as if Return were pressed.
        return defaultButton;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFile(const FileRequest&) override { return QString(); }
    QStringList openFiles(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return QString(); }
    int exec(QDialog&) override { return 0; }
    void notify(const QString& text, Icon, const QString& title) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// Shows nothing and answers every box as cancelled.
class CancelledPrompter : public UnattendedPrompter {
public:
    // Input, pickers and exec keep the parent's refusals: nullopt, empty and 0.
    Answer message(const QString&, Buttons, Icon, const QString&, Answer) override { return Answer::Cancel; }
    void notify(const QString&, Icon, const QString&) override {}
};

bool& cancelled() {
    static bool flag = false;
    return flag;
}

std::unique_ptr<Prompter>& current() {
    static std::unique_ptr<Prompter> prompter;
    return prompter;
}

} // namespace

Answer FirstButton(Buttons b) {
    switch (b) {
    case Buttons::Ok:
    case Buttons::OkCancel:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::RetryCancel:
        return Answer::Retry;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    }
    // Reached only for a value outside the enum.
    return Answer::Ok;
}

QString WithDefaultExtension(const QString& path, const QString& extension) {
    // Any dot in the file name counts: "take.1" keeps its name, while a dot in the folder part
    // does not.
    if (path.isEmpty() || extension.isEmpty() || QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + extension;
}

Prompter& Prompts() {
    if (cancelled()) {
        static CancelledPrompter cancelling;
        return cancelling;
    }
    if (!current())
        current() = std::make_unique<UnattendedPrompter>();
    return *current();
}

void SetPrompter(std::unique_ptr<Prompter> prompter) {
    current() = std::move(prompter);
    cancelled() = false;
}

void CancelPrompts() {
    cancelled() = true;
}

bool PromptsCancelled() {
    return cancelled();
}

void FinalMessage(const QString& text, Icon icon, const QString& title) {
    Prompter& shown = Prompts();
    // The prompter is fetched before the flag is set, so this box still shows, while every later
    // call gets the cancelling one.
    cancelled() = true;
    shown.message(text, Buttons::Ok, icon, title, Answer::Ok);
}

} // namespace calvora
