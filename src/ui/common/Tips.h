#pragma once
// "Tip of the Day": one randomly chosen hint from the edition's tips file (Windows-1252, one tip
// per line, blank lines skipped), shown at start-up unless switched off ("Options"/"ShowTips").
#include "core/ProgramContext.h"

#include <QDialog>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace calvora {

// The tips of a file, in file order and exactly as written; nullopt when the path is empty or
// FileExists rejects it.
std::optional<QStringList> ReadTipsFile(const QString& path);

class frmTip : public QDialog {
    Q_OBJECT
public:
    // Loads the edition's tips file from the program folder and shows a random tip.
    explicit frmTip(const ProgramContext& program, QWidget* parent = nullptr);

    // -1 when the file was read, 0 when it is missing (nothing changes then).
    int16_t LoadTips(const QString& path);
    void DisplayCurrentTip();
    const QStringList& tips() const { return m_tips; }
    // Number of the tip shown, from 1; 0 while there are none.
    int currentTip() const { return m_current; }

    // Every way out stores the "show tips" switch.
    void done(int result) override;

    // Loads the window and shows it modally (Help/Show Tips).
    static void ShowTips(const ProgramContext& program);
    // At start-up: the window is shown without waiting for it and goes when closed.
    static frmTip* OpenAtStartUp(const ProgramContext& program);
    // Whether the tips window opens at start-up.
    static bool ShowAtStartup(const ProgramContext& program);

private:
    QCheckBox* m_loadTipsAtStartup = nullptr;
    QPushButton* m_nextTip = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_tipText = nullptr;

    void pickRandomTip();

    QStringList m_tips;
    int m_current = 0;
    QRandomGenerator m_random;
};

} // namespace calvora
