#pragma once
// "Convert Wave Files": gathers voice waves that have no AVI file of the same name beside them.
// Nothing converts the listed files; the window only builds and edits the list.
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

    VoiceMailContext m_context;
    QTreeWidget* m_list;
};

} // namespace calvora
