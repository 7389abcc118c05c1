#pragma once
// "Convert Wave Files": gathers voice waves that have no AVI file of the same name beside them and
// writes each one's AVI twin, so that scripts can play it where they take ".avi" files.
#include "ui/voicemail/VoiceMailContext.h"

#include <QDialog>
#include <QStringList>

class QTreeWidget;

namespace calvora {

class ConvertWaveFilesForm : public QDialog {
    Q_OBJECT
public:
    explicit ConvertWaveFilesForm(const VoiceMailContext& context, QWidget* parent = nullptr);
    // Adds the waves that pass the checks, telling why the others do not.
    void addFiles(const QStringList& paths);
    QStringList files() const;

private:
    void AddButton_Click();
    void DeleteButton_Click();
    void CmdOk_Click();

    VoiceMailContext m_context;
    QTreeWidget* m_list;
};

} // namespace calvora
