#pragma once
// The one file chooser for greetings and other waves, call-flow scripts (".cfe") and videos: a
// folder list, a file list, a name box, a file-type box and the description of the chosen wave
// (the ".txt" beside it). A caller may preset VoiceFile, calls DisplayOptions, shows the window
// through the prompt service and reads Cancel and VoiceFile. Paths are in file-system form.
#include "base/ProgramFolders.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace calvora {

class FolderList;

class VoiceFileForm : public QDialog {
    Q_OBJECT
public:
    explicit VoiceFileForm(const ProgramFolders& folders, QWidget* parent = nullptr);

    // Before the show, for "select": the file to preselect; after a valid OK the chosen path.
    QString VoiceFile;
    // True until a valid OK.
    bool Cancel = true;

    // `openMode` "open", "saveas", "new" or "select"; `extension` "wav", "cfe" or "avi".
    void DisplayOptions(const QString& openMode, const QString& extension, const QString& startDirectory);

private:
    void showFolder(const QString& path);
    void fileClicked();
    void okbutton_Click();
    bool confirmChoice();

    ProgramFolders m_folders;
    FolderList* m_directorybox = nullptr;
    QListWidget* m_filebox = nullptr;
    QLineEdit* m_directory = nullptr;
    QLineEdit* m_filename = nullptr;
    QComboBox* m_filetypebox = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QPlainTextEdit* m_voxFileInfo = nullptr;
    QPushButton* m_okbutton = nullptr;
    QPushButton* m_cancelbutton = nullptr;
    QString m_openMode;
    QString m_extension;
    QString m_pattern;
};

// "Select a Directory": picks a folder. `SelectedDirectory` goes in as the folder to start at
// (the user-prompts folder when it does not exist) and comes out ending in "/", or "" after Cancel.
class SelectDirectoryForm : public QDialog {
    Q_OBJECT
public:
    SelectDirectoryForm(const ProgramFolders& folders, const QString& selectedDirectory,
                        QWidget* parent = nullptr);
    QString SelectedDirectory;

private:
    FolderList* m_dir1 = nullptr;
};

} // namespace calvora
