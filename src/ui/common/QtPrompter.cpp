#include "ui/common/QtPrompter.h"

#include "ui/common/DialogParts.h"
#include "ui/common/OwnedWindows.h"
#include "ui/common/VoiceFileForm.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdio>
#include <utility>

namespace calvora {

namespace {

QMessageBox::StandardButtons toQt(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// Each answer and the button that gives it.
const std::pair<Answer, QMessageBox::StandardButton> kAnswerButtons[] = {
    {Answer::Ok, QMessageBox::Ok},       {Answer::Cancel, QMessageBox::Cancel},
    {Answer::Yes, QMessageBox::Yes},     {Answer::No, QMessageBox::No},
    {Answer::Retry, QMessageBox::Retry}, {Answer::Ignore, QMessageBox::Ignore},
    {Answer::Abort, QMessageBox::Abort}};

QMessageBox::StandardButton toQt(Answer a) {
    for (const auto& [answer, button] : kAnswerButtons)
        if (answer == a)
            return button;
    return QMessageBox::NoButton;
}

// A box closed another way (its close box) answers Cancel.
Answer fromQt(int b) {
    for (const auto& [answer, button] : kAnswerButtons)
        if (button == b)
            return answer;
    return Answer::Cancel;
}

// The program's own chooser carries the caller's title, as the desktop's dialog would. A wave is
// saved as a new one, a script saved as.
QString chooseOwn(bool saving, const FileRequest& request) {
    const bool wav = request.defaultExtension == QLatin1String("wav");
    const QString mode = !saving ? QStringLiteral("open")
                         : wav   ? QStringLiteral("new")
                                 : QStringLiteral("saveas");
    VoiceFileForm form{ProgramFolders()};
    form.DisplayOptions(mode, request.defaultExtension, request.folder);
    if (!request.caption.isEmpty())
        form.setWindowTitle(request.caption);
    form.exec();
    return form.Cancel || PromptsCancelled() ? QString() : form.VoiceFile;
}

void fill(QMessageBox& box, const QString& text, Buttons buttons, Icon icon, const QString& title,
          Answer defaultButton) {
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(toQt(buttons));
    // Left to itself Qt makes the first button the default, whatever the question: Return would
    // answer Yes to a delete.
    box.setDefaultButton(toQt(defaultButton));
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
}

// A dialog closed because the program ends was cancelled, whatever its own closing says.
int ExecUnlessCancelled(QDialog& dialog) {
    const int result = dialog.exec();
    return PromptsCancelled() ? int(QDialog::Rejected) : result;
}

} // namespace

// The window that was active when a box opened is the active window again once the box is gone: a
// box may come over a window that opened by itself (the tips), whose Return and Escape would
// otherwise reach nothing. A box that follows another at once finds no window active yet and
// returns to the same one.
class QtPrompter::ActiveAgain {
public:
    explicit ActiveAgain(QPointer<QWidget>& last) : m_last(last) {
        QWidget* active = QApplication::activeWindow();
        m_window = active && active->isVisible() ? active : last.data();
    }
    ~ActiveAgain() {
        m_last = m_window;
        // Never over a modal dialog that still waits.
        const QWidget* modal = QApplication::activeModalWidget();
        if (m_window && m_window->isVisible() && (!modal || modal == m_window))
            BringToFront(*m_window);
    }
    ActiveAgain(const ActiveAgain&) = delete;
    ActiveAgain& operator=(const ActiveAgain&) = delete;

private:
    QPointer<QWidget>& m_last;
    QPointer<QWidget> m_window;
};

Answer QtPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title,
                           Answer defaultButton) {
    const ActiveAgain activeAgain(m_activeBefore);
    QMessageBox box;
    fill(box, text, buttons, icon, title, defaultButton);
    const int result = box.exec();
    return PromptsCancelled() ? Answer::Cancel : fromQt(result);
}

void QtPrompter::notify(const QString& text, Icon icon, const QString& title) {
    // As a dialog of the program's window it opens in front of it, also when nobody's keys or
    // clicks gave the program the screen (a start retried by a timer), and stays above it. Over a
    // window put away it would be out of sight with it.
    QWidget* owner = m_noticeOwner && m_noticeOwner->isVisible() && !m_noticeOwner->isMinimized()
                         ? m_noticeOwner.data()
                         : nullptr;
    auto* box = new QMessageBox(owner);
    fill(*box, text, Buttons::Ok, icon, title, Answer::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing to finish: it closes with the main window rather than keep the program running.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setModal(false);
    box->show();
    box->raise();
}

std::optional<QString> QtPrompter::input(const QString& prompt, const QString& title,
                                         const QString& defaultText, const QString& accepts) {
    const ActiveAgain activeAgain(m_activeBefore);
    QInputDialog box;
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    if (!accepts.isEmpty())
        AcceptTypedKeys(box.findChild<QLineEdit*>(), accepts);
    if (box.exec() != QDialog::Accepted || PromptsCancelled())
        return std::nullopt;
    return box.textValue();
}

namespace {

// The desktop's file dialog; a name typed without an extension takes `defaultExtension`, so that an
// open dialog finds the file it lists and a save dialog asks before replacing the file it names.
QStringList chooseFiles(const FileRequest& request, QFileDialog::FileMode mode) {
    QFileDialog dialog(nullptr, request.caption, request.folder, request.filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(mode == QFileDialog::AnyFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || PromptsCancelled())
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString QtPrompter::openFile(const FileRequest& request) {
    const ActiveAgain activeAgain(m_activeBefore);
    if (request.chooser == Chooser::Program)
        return chooseOwn(false, request);
    return chooseFiles(request, QFileDialog::ExistingFile).value(0);
}

// The program's own chooser takes one file.
QStringList QtPrompter::openFiles(const FileRequest& request) {
    const ActiveAgain activeAgain(m_activeBefore);
    if (request.chooser == Chooser::Program) {
        const QString file = chooseOwn(false, request);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    return chooseFiles(request, QFileDialog::ExistingFiles);
}

QString QtPrompter::saveFile(const FileRequest& request) {
    const ActiveAgain activeAgain(m_activeBefore);
    if (request.chooser == Chooser::Program)
        return chooseOwn(true, request);
    return chooseFiles(request, QFileDialog::AnyFile).value(0);
}

int QtPrompter::exec(QDialog& dialog) {
    const ActiveAgain activeAgain(m_activeBefore);
    return ExecUnlessCancelled(dialog);
}

Answer ConsolePrompter::message(const QString& text, Buttons, Icon, const QString& title,
                                Answer defaultButton) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    return defaultButton;
}

std::optional<QString> ConsolePrompter::input(const QString&, const QString&, const QString&,
                                              const QString&) {
    return std::nullopt;
}
QString ConsolePrompter::openFile(const FileRequest&) {
    return QString();
}
QStringList ConsolePrompter::openFiles(const FileRequest&) {
    return {};
}
QString ConsolePrompter::saveFile(const FileRequest&) {
    return QString();
}
int ConsolePrompter::exec(QDialog& dialog) {
    return ExecUnlessCancelled(dialog);
}
void ConsolePrompter::notify(const QString& text, Icon, const QString& title) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

} // namespace calvora
