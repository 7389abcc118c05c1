#pragma once
// The prompters of the running program: Qt dialogs with a display, the error output without.
#include "base/Prompts.h"

#include <QPointer>
#include <QWidget>

namespace calvora {

class QtPrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                   Answer defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 const QString& accepts) override;
    QString openFile(const FileRequest& request) override;
    QStringList openFiles(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    int exec(QDialog& dialog) override;
    void notify(const QString& text, Icon icon, const QString& title) override;

    // The program's window (the main window, or the front panel standing for it), over which the
    // notices open from now on: the lines, the start and the program's checks tell of it and its
    // script windows. Until it is set, a notice is a window of its own.
    void setNoticeOwner(QWidget* window) { m_noticeOwner = window; }

private:
    class ActiveAgain;
    // The window the last box returned to.
    QPointer<QWidget> m_activeBefore;
    QPointer<QWidget> m_noticeOwner;
};

// For a program that runs with nobody at the screen (no display): messages go to the error
// output and take their default button; pickers and input boxes are cancelled; dialogs that close
// by themselves still run.
class ConsolePrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                   Answer defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText,
                                 const QString& accepts) override;
    QString openFile(const FileRequest& request) override;
    QStringList openFiles(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    int exec(QDialog& dialog) override;
    void notify(const QString& text, Icon icon, const QString& title) override;
};

} // namespace calvora
