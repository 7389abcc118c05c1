#pragma once
// Message boxes, questions, input boxes, file pickers and modal dialogs all go through one
// service: the real one shows Qt dialogs, the scripted one answers from a queue and records what
// was shown. An unattended line never calls it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace calvora {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Ignore, Abort };
enum class Icon { None, Information, Question, Exclamation, Critical };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
    // Input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // File pickers in file-system form; "" when cancelled.
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& folder, const QString& filter) = 0;
    // Shows a dialog modally and returns QDialog's result code.
    virtual int exec(QDialog& dialog) = 0;
};

class QtPrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter) override;
    int exec(QDialog& dialog) override;
};

// For a program that runs with nobody at the screen (no display): messages go to the error
// output and take their first button; pickers and input boxes are cancelled; dialogs that close
// by themselves still run.
class ConsolePrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter) override;
    int exec(QDialog& dialog) override;
};

// Answers from queues filled by a test; records every prompt in `shown`.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "input", "open", "save", "dialog"
        QString text;
        QString title;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
    };
    QList<Shown> shown;
    QList<Answer> answers;                // for message(); empty → the first button
    QList<std::optional<QString>> inputs; // for input(); empty → cancelled
    QStringList files;                    // for openFile/saveFile; empty → cancelled
    // For exec(): each handler gets the dialog, may fill and press it, and returns the result code.
    QList<std::function<int(QDialog&)>> dialogs;

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& folder, const QString& filter) override;
    int exec(QDialog& dialog) override;

    QStringList messages() const;
};

Prompter& Prompts();
// Installs a prompter (the application installs QtPrompter; tests a ScriptedPrompter).
void SetPrompter(std::unique_ptr<Prompter> prompter);
// A message box titled with the product title.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None);

} // namespace calvora
