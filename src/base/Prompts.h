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

namespace calvora {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Ignore, Abort };
enum class Icon { None, Information, Question, Exclamation, Critical };

// The chooser a file request is shown in. Each window asks for the one its users know there: the
// desktop's file dialog, or the program's own chooser of scripts and waves (a folder list, a file
// list and the description of the chosen wave), which saves a wave as a new one.
enum class Chooser { Desktop, Program };

struct FileRequest {
    Chooser chooser;
    QString caption;
    QString folder;
    // "Call Flow File(*.cfe)"; the desktop's dialog lists what it matches.
    QString filter;
    // "tif", without the dot.
    QString defaultExtension;
    // What the desktop dialog's name box starts with ("*.cfe"); empty leaves it empty.
    QString fileName = {};
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // `defaultButton`, one of `buttons`, is the one Return presses; Escape presses Cancel, or No
    // where a question has no Cancel.
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                           Answer defaultButton) = 0;
    // Input box; nullopt when cancelled. A box given the characters it `accepts` takes only those,
    // whether typed, pasted or dropped; an empty `accepts` takes any.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText, const QString& accepts = QString()) = 0;
    // File pickers in file-system form; "" when cancelled. A name typed without an extension takes
    // `defaultExtension`: an open picker then opens the file that has it, a save picker asks about
    // replacing a file of that name.
    virtual QString openFile(const FileRequest& request) = 0;
    // An open picker that takes several files at once, in the order the picker returns them; empty
    // when cancelled.
    virtual QStringList openFiles(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    // Shows a dialog modally and returns QDialog's result code.
    virtual int exec(QDialog& dialog) = 0;
    // A message that holds nothing up: it stays on the screen beside whatever runs until the user
    // closes it.
    virtual void notify(const QString& text, Icon icon, const QString& title) = 0;
};

// The first button of a set: the default button of a question that names no other.
Answer FirstButton(Buttons buttons);

// The name a file picker takes for `path`: `extension` added when the file name has no dot.
QString WithDefaultExtension(const QString& path, const QString& extension);

// The installed prompter. Until the application installs one (QtPrompter with a display, a console
// prompter without), messages go to the error output and dialogs are refused.
Prompter& Prompts();
// Installs a prompter (the application installs QtPrompter; tests a ScriptedPrompter).
void SetPrompter(std::unique_ptr<Prompter> prompter);

// Once the program is told to end, every box is answered as cancelled: a box still open returns
// Cancel (a dialog Rejected) when it closes, and one asked for later is not shown at all, so nothing
// after it waits for somebody who is no longer there.
void CancelPrompts();
bool PromptsCancelled();
// The program's last word before it ends ("… will now end"): shown with only Ok, and from the moment
// it shows every other box is answered as cancelled, as once the end is asked, so nothing that runs
// while it waits (a timer's question) comes over it or after it.
void FinalMessage(const QString& text, Icon icon, const QString& title);

} // namespace calvora
