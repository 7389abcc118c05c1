#pragma once
// "Setup Auto-Activate & AutoLoad": the list of auto-run entries with the start-up delay, and the
// dialog that adds or changes one entry. Both are shown modally through Prompts().
#include "core/AutoRun.h"
#include "core/ProgramContext.h"
#include "telephony/DeviceCatalogue.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace calvora {

class frmEditAutorun : public QDialog {
    Q_OBJECT
public:
    // The device list offers the usable devices of the catalogue (the pseudo device is left out).
    explicit frmEditAutorun(ProgramContext& program,
                            const QList<PortRecord>& catalogue = DeviceCatalogue::instance().ports(),
                            QWidget* parent = nullptr);

    // -1 until OK has stored the entry, then 0.
    bool Cancel = true;
    void EditAutoRun(int32_t autorunid);
    void NewAutoRun();

private:
    QLineEdit* m_scriptBox = nullptr;
    QToolButton* m_selectButton = nullptr;
    QComboBox* m_deviceSelectBox = nullptr;
    QCheckBox* m_checkAutoLoad = nullptr;
    QCheckBox* m_checkAutoActivate = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

    void selectScript();
    void store();

    ProgramContext& m_program;
    int32_t m_id = 0;
    bool m_new = true;
};

class frmAutoRun : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoRun(ProgramContext& program,
                        const QList<PortRecord>& catalogue = DeviceCatalogue::instance().ports(),
                        QWidget* parent = nullptr);

    void RefreshAutoRunList();

    // Every way out stores the start-up delay settings.
    void done(int result) override;

private:
    QTreeWidget* m_autoRunList = nullptr;
    QLineEdit* m_autoRunDelay = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_helpButton = nullptr;

    void addEntry();
    void editEntry();
    void deleteEntry();
    // The entry id of the selected item; 0 when nothing is selected.
    qint64 selectedId() const;

    ProgramContext& m_program;
    QList<PortRecord> m_catalogue;
    bool m_stored = false;
};

} // namespace calvora
