/*
 * Lists voice wave files and converts each to an AVI file of the same base name. AddButton_Click
 * asks for waves through the prompt service and passes them to addFiles, which refuses any that is
 * not a voice wave or whose AVI twin exists. CmdOk_Click converts every listed row, dropping those
 * that succeeded and reporting the rest in one message. Each row's text is the full path, which
 * files() returns in row order.
 */
#include "ui/voicemail/ConvertWaveFilesForm.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "voicemail/AviWave.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {
// The wave's path with its last three characters replaced by "avi".
QString AviTwin(const QString& wave) {
    // "/vox/hello.wav" gives "/vox/hello.avi"; the dot stays because only three characters are
    // dropped.
    return wave.left(wave.size() - 3) + QStringLiteral("avi");
}
} // namespace

ConvertWaveFilesForm::ConvertWaveFilesForm(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_list(new QTreeWidget) {
    setObjectName(QStringLiteral("frmConvertWaveFiles"));
    setWindowTitle(QStringLiteral("Convert Wave Files"));
    auto* label = new QLabel(QStringLiteral(
        "Here you can convert wave files to avi files easily, so they can be used in the TQ7311 scripts."));
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("File Name")});
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QHBoxLayout;
    // Each button is named, appended to the row in the order asked, and returned for connecting,
    // so the row reads Add, Delete, Convert, Close, Help.
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    QPushButton* add = button("AddButton", "&Add");
    QPushButton* remove = button("DeleteButton", "&Delete");
    QPushButton* convert = button("CmdOk", "&Convert");
    QPushButton* close = button("cmdCancel", "&Close");
    QPushButton* help = button("HelpButton", "&Help");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &ConvertWaveFilesForm::AddButton_Click);
    connect(remove, &QPushButton::clicked, this, &ConvertWaveFilesForm::DeleteButton_Click);
    connect(convert, &QPushButton::clicked, this, &ConvertWaveFilesForm::CmdOk_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // What the window is for: Return converts the listed waves; Escape closes.
    convert->setDefault(true);
    EscapePresses(this, close);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHtmlHelpBeside(*this, m_context.folders.file(m_context.edition.HelpFile)); });
}

void ConvertWaveFilesForm::AddButton_Click() {
    addFiles(Prompts().openFiles({Chooser::Desktop, QStringLiteral("Select Wave Files to import"),
                                  m_context.folders.uservox(), QStringLiteral("wave files(*.wav)"),
                                  QStringLiteral("wav")}));
}

// Each row's wave becomes its AVI twin; a row whose twin was written leaves the list, the others
// stay with the reason told once for all of them.
void ConvertWaveFilesForm::CmdOk_Click() {
    QStringList failures;
    // Walks from the last row back so deleting a converted row does not shift the rows still to
    // visit. Prepending puts the failures back in list order: with rows a, b, c where a and c
    // fail, c is added first and a before it.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        const QString wave = m_list->topLevelItem(i)->text(0);
        const QString why = ConvertWaveToAvi(wave, AviTwin(wave));
        // An empty reason means the twin was written.
        if (why.isEmpty())
            delete m_list->topLevelItem(i);
        else
            failures.prepend(QFileInfo(wave).fileName() + QStringLiteral(": ") + why);
    }
    if (!failures.isEmpty())
        Prompts().message(QStringLiteral("These files could not be converted:\r\n") +
                              failures.join(QStringLiteral("\r\n")),
                          Buttons::Ok, Icon::Exclamation, QStringLiteral("Calvora"), Answer::Ok);
}

void ConvertWaveFilesForm::addFiles(const QStringList& paths) {
    // With one path the refusal says "This wave file..."; with more, each refusal names its file,
    // since one message is shown per refused file.
    const bool several = paths.size() > 1;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QString refusal;
        if (!IsVoiceWave(path))
            refusal = several ? name + QStringLiteral(" does not have the correct sample rate")
                              : QStringLiteral("This wave file has not the correct sample rate");
        else if (FileExistsB(AviTwin(path)))
            refusal = several ? name.left(name.size() - 3) + QStringLiteral("avi already exists.")
                              : QStringLiteral("An avi file with the same filename already exists.");
        if (!refusal.isEmpty())
            Prompts().message(refusal, Buttons::Ok, Icon::None, QStringLiteral("Calvora"), Answer::Ok);
        else
            new QTreeWidgetItem(m_list, {path});
    }
}

QStringList ConvertWaveFilesForm::files() const {
    QStringList paths;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        paths << m_list->topLevelItem(i)->text(0);
    return paths;
}

void ConvertWaveFilesForm::DeleteButton_Click() {
    // A deleted QTreeWidgetItem takes itself out of its tree, so deleting the selected items
    // removes their rows.
    qDeleteAll(m_list->selectedItems());
}

} // namespace calvora
