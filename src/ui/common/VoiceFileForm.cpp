/*
 * Builds two Qt choosers: a file dialog whose folder list, file list and name box are kept in
 * step, and a folder dialog. The constructor wires the widgets, and DisplayOptions must run before
 * the show: it sets the name pattern, the type entry and the caption, fills the file list and, for
 * "select", moves to the preset VoiceFile. Each folder change refills the file list through
 * showFolder. Clicking or moving to a file copies its name and loads the matching ".txt"
 * description. OK passes through confirmChoice, which builds VoiceFile from the shown folder and
 * the name, and only after that is Cancel cleared.
 */
#include "ui/common/VoiceFileForm.h"

#include "base/RegularFile.h"
#include "ui/common/DialogParts.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "ui/common/FolderList.h"
#include "voicemail/InfoFileText.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Messages without a title of their own carry the application's title.
constexpr const char* kAppTitle = "Calvora";

// The program file's name without its last suffix; the replace question is titled with it rather
// than with kAppTitle.
QString executableName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

VoiceFileForm::VoiceFileForm(const ProgramFolders& folders, QWidget* parent)
    : QDialog(parent), m_folders(folders), m_directorybox(new FolderList(this)),
      m_filebox(new QListWidget(this)), m_directory(new QLineEdit(this)), m_filename(new QLineEdit(this)),
      m_filetypebox(new QComboBox(this)),
      m_frame1(new QGroupBox(QStringLiteral("Voice File Information"), this)),
      m_voxFileInfo(new QPlainTextEdit(m_frame1)), m_okbutton(NamedButton("okbutton", "&Ok", this)),
      m_cancelbutton(NamedButton("cancelbutton", "&Cancel", this)) {
    setObjectName(QStringLiteral("VoiceFileForm"));
    setWindowTitle(QStringLiteral("Choose Vox File"));
    m_directorybox->setObjectName(QStringLiteral("directorybox"));
    m_filebox->setObjectName(QStringLiteral("filebox"));
    m_directory->setObjectName(QStringLiteral("Directory"));
    // The folder box only mirrors the folder list, and confirmChoice takes the folder from its
    // text, so it must not be edited by hand.
    m_directory->setReadOnly(true);
    m_filename->setObjectName(QStringLiteral("Filename"));
    m_filetypebox->setObjectName(QStringLiteral("filetypebox"));
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_voxFileInfo->setObjectName(QStringLiteral("VoxFileInfo"));
    m_voxFileInfo->setReadOnly(true);
    // As the default button, OK also answers Enter pressed in the name box, which goes through the
    // same checks.
    m_okbutton->setDefault(true);

    // The description pane is a child of the frame, so hiding the frame for scripts hides the pane
    // with it.
    auto* frameLayout = new QVBoxLayout(m_frame1);
    frameLayout->addWidget(m_voxFileInfo);
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&File Name : "), this);
    nameLabel->setBuddy(m_filename);
    auto* folderLabel = new QLabel(QStringLiteral("&Directories :"), this);
    folderLabel->setBuddy(m_directorybox);
    auto* typeLabel = new QLabel(QStringLiteral("List of Files of &Type:"), this);
    typeLabel->setBuddy(m_filetypebox);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(folderLabel, 0, 1);
    grid->addWidget(m_filename, 1, 0);
    grid->addWidget(m_directory, 1, 1);
    grid->addWidget(m_filebox, 2, 0);
    grid->addWidget(m_directorybox, 2, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(m_filetypebox, 4, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_okbutton);
    buttons->addWidget(m_cancelbutton);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    // The grid takes all spare width and the button column stays at its natural width; below, the
    // choosers get three parts of spare height to the description's one.
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(m_frame1, 1);

    // Every folder change, by the user or by setPath, refills the file list.
    connect(m_directorybox, &FolderList::pathChanged, this, &VoiceFileForm::showFolder);
    connect(m_filebox, &QListWidget::itemClicked, this, &VoiceFileForm::fileClicked);
    // Both signals lead to fileClicked: clicks and arrow keys alike show the file's name and
    // description.
    connect(m_filebox, &QListWidget::currentItemChanged, this, &VoiceFileForm::fileClicked);
    // A double click behaves as OK, with the same checks.
    connect(m_filebox, &QListWidget::itemDoubleClicked, m_okbutton, &QPushButton::click);
    connect(m_okbutton, &QPushButton::clicked, this, &VoiceFileForm::okbutton_Click);
    connect(m_cancelbutton, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, m_cancelbutton);
    resize(560, 420);
}

// Sets the dialog up for one mode and extension. An unknown mode returns early, after the folder,
// mode and extension are set but before any pattern exists, so the file list stays empty.
void VoiceFileForm::DisplayOptions(const QString& openMode, const QString& extension,
                                   const QString& startDirectory) {
    // A start folder that does not exist leaves the lists where they were.
    m_directorybox->setPath(ToFsPath(startDirectory));
    // Scripts have no description beside them, so the frame goes.
    if (extension == QLatin1String("cfe"))
        m_frame1->hide();
    m_openMode = openMode;
    m_extension = extension;
    QString type;
    QString caption;
    const bool wav = extension == QLatin1String("wav");
    const bool cfe = extension == QLatin1String("cfe");
    if (openMode == QLatin1String("open")) {
        // An extension the mode does not know leaves type and caption empty: the type box gets no
        // entry and the title stays "Choose Vox File", although the pattern is still set.
        type = wav   ? QStringLiteral("Voice file(*.wav)")
               : cfe ? QStringLiteral("Call Flow File(*.cfe)")
                     : QString();
        caption = wav   ? QStringLiteral("Open a Wave file")
                  : cfe ? QStringLiteral("Open a Script File")
                        : QString();
    } else if (openMode == QLatin1String("saveas")) {
        // "saveas" always offers script files, whatever the extension.
        type = QStringLiteral("Call Flow File(*.cfe)");
        caption = QStringLiteral("Save Script As");
    } else if (openMode == QLatin1String("new")) {
        type = wav ? QStringLiteral("Voice file(*.wav)") : QString();
        caption = wav ? QStringLiteral("New Wave file") : QString();
    } else if (openMode == QLatin1String("select")) {
        const bool avi = extension == QLatin1String("avi");
        type = wav   ? QStringLiteral("Voice file(*.wav)")
               : avi ? QStringLiteral("Video file(*.avi)")
                     : QString();
        caption = wav   ? QStringLiteral("Select a Wave file")
                  : avi ? QStringLiteral("Select a Video file")
                        : QString();
    } else {
        return;
    }
    // Only "saveas" and "new" let a name be typed; in the other modes the name comes from the file
    // list.
    m_filename->setEnabled(openMode == QLatin1String("saveas") || openMode == QLatin1String("new"));
    // For "wav" the pattern is "*.wav"; it also fills the name box, where confirmChoice refuses
    // any name that still holds a '*'.
    m_pattern = QStringLiteral("*.") + extension;
    m_filename->setText(m_pattern);
    // Where a name is asked for, it is typed at once, in place of the pattern.
    if (m_filename->isEnabled()) {
        m_filename->setFocus();
        m_filename->selectAll();
    }
    if (!type.isEmpty())
        m_filetypebox->addItem(type);
    m_filetypebox->setCurrentIndex(0);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // The list is filled here because setPath ran before the pattern was set, and showFolder lists
    // nothing while the pattern is empty.
    showFolder(m_directorybox->path());

    // Moves the folder list to the preset file's folder, which refills the list, then makes the
    // row of that exact name current. If no row matches, no row is chosen.
    if (openMode == QLatin1String("select") && FileExistsB(VoiceFile)) {
        const QString fsPath = ToFsPath(VoiceFile);
        m_directorybox->setPath(QFileInfo(fsPath).absolutePath());
        const QString name = QFileInfo(fsPath).fileName();
        for (int i = 0; i < m_filebox->count(); ++i) {
            if (m_filebox->item(i)->text() == name) {
                m_filebox->setCurrentRow(i);
                break;
            }
        }
    }
}

// Shows `path` and lists the regular files in it that match the pattern, sorted by name without
// regard to case. Folders are never listed, and an empty pattern leaves the list empty.
void VoiceFileForm::showFolder(const QString& path) {
    m_directory->setText(path);
    m_filebox->clear();
    if (m_pattern.isEmpty())
        return;
    QDir dir(path);
    dir.setNameFilters({m_pattern});
    m_filebox->addItems(dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

// Copies the chosen file's name into the name box and shows its description, if one can be read.
void VoiceFileForm::fileClicked() {
    // A row made current by the focus alone is no choice: the name typed stays.
    const QListWidgetItem* item = SelectedRow(*m_filebox);
    if (!item)
        return;
    const QString name = item->text();
    m_filename->setText(name);
    // The description lies beside the wave, named up to the first dot.
    const QString description =
        m_directorybox->path() + u'/' + name.left(name.indexOf(u'.') + 1) + QStringLiteral("txt");
    QFile file;
    // When the description cannot be opened, the pane is cleared so that the description of an
    // earlier file does not stay in view.
    if (OpenRegularFile(file, description, QIODevice::ReadOnly))
        m_voxFileInfo->setPlainText(BoxTextOfFile(file.readAll()));
    else
        m_voxFileInfo->clear();
}

// A refused choice keeps the dialog open with Cancel still true.
void VoiceFileForm::okbutton_Click() {
    if (!confirmChoice())
        return;
    Cancel = false;
    accept();
}

// Checks the typed or chosen name and sets VoiceFile. Each refusal returns false and keeps the
// dialog open; VoiceFile may already hold the rejected path.
bool VoiceFileForm::confirmChoice() {
    // The pattern is still in the box, so no file has been named; this refusal shows no message.
    if (m_filename->text().contains(u'*'))
        return false;
    // A name without a dot gets the extension: "greeting" becomes "greeting.wav". The name is
    // trimmed only in this case.
    if (!m_filename->text().contains(u'.'))
        m_filename->setText(m_filename->text().trimmed() + u'.' + m_extension);
    const QString folder = m_directory->text();
    // Joins with one slash whether or not the folder ends in one: "/v/" and "x.wav" give
    // "/v/x.wav".
    VoiceFile = folder.endsWith(u'/') ? folder + m_filename->text() : folder + u'/' + m_filename->text();
    const bool select = m_openMode == QLatin1String("select");
    // Opening and selecting need an existing file.
    if (m_openMode == QLatin1String("open") || select) {
        if (!FileExistsB(VoiceFile)) {
            Prompts().message(
                NoFileText(VoiceFile,
                           VoiceFile + QStringLiteral("\nThis file does not exist\n\nPlease select an "
                                                      "existing file")),
                Buttons::Ok, Icon::None, QString::fromLatin1(kAppTitle), Answer::Ok);
            return false;
        }
    }
    // The prefix test is done on the path text: the file must lie under the user-prompts folder or
    // one of its subfolders.
    if (select && !VoiceFile.startsWith(m_folders.uservox())) {
        Prompts().message(QStringLiteral("You can only select wave files in ") + m_folders.uservox() +
                              QStringLiteral("  and its subdirectories"),
                          Buttons::Ok, Icon::None, QString::fromLatin1(kAppTitle), Answer::Ok);
        return false;
    }
    // Writing over an existing file must be confirmed; if the user declines, the dialog stays
    // open.
    if ((m_openMode == QLatin1String("saveas") || m_openMode == QLatin1String("new")) &&
        QFileInfo::exists(VoiceFile)) {
        if (!ConfirmLoss(VoiceFile + QStringLiteral("\nThis file already exists\n\nReplace existing file?"),
                         Icon::None, executableName()))
            return false;
    }
    return true;
}

// The folder list starts at the given folder, and falls back to the user-prompts folder when
// setPath refuses it.
SelectDirectoryForm::SelectDirectoryForm(const ProgramFolders& folders, const QString& selectedDirectory,
                                         QWidget* parent)
    : QDialog(parent), m_dir1(new FolderList(this)) {
    setObjectName(QStringLiteral("SelectDirectoryForm"));
    setWindowTitle(QStringLiteral("Select a Directory"));
    m_dir1->setObjectName(QStringLiteral("Dir1"));
    auto* path = new QLabel(this);
    path->setObjectName(QStringLiteral("Path"));
    // The label always shows the list's current path, including the one set just below.
    connect(m_dir1, &FolderList::pathChanged, path, &QLabel::setText);
    if (!m_dir1->setPath(ToFsPath(selectedDirectory)))
        m_dir1->setPath(folders.uservox());
    auto* ok = NamedButton("OkButton", "&Ok", this);
    auto* cancel = NamedButton("Cancelbutton", "&Cancel", this);
    ok->setDefault(true);
    // The chosen path always ends in a slash: "/v/greet" becomes "/v/greet/".
    connect(ok, &QPushButton::clicked, this, [this] {
        SelectedDirectory = m_dir1->path();
        if (!SelectedDirectory.endsWith(u'/'))
            SelectedDirectory += u'/';
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    // Every rejection (Cancel, Escape or closing the window) empties SelectedDirectory, so an
    // empty string tells the caller nothing was chosen.
    connect(this, &QDialog::rejected, this, [this] { SelectedDirectory.clear(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select the directory"), this));
    layout->addWidget(path);
    layout->addWidget(m_dir1, 1);
    layout->addLayout(buttons);
}

} // namespace calvora
