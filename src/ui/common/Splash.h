#pragma once
// frmSplash: the start-up splash window, which holds the start back for 1.5 seconds plus the
// auto-run delay and then hands over to the tips window; also the About window, where the user
// switches tracing on or off, and the dialer's About window with Help and Go To Web.
#include "base/Timer.h"
#include "core/ProgramContext.h"

#include <QDialog>
#include <QPointer>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace calvora {

class frmTip;

// The texts the window shows for the current edition.
QString SplashVersionText(const Edition& edition);
QString SplashProductName(const Edition& edition);
QString SplashProgramModel(const Edition& edition);
// What the program is and does, in the words of the edition at hand.
QString SplashKindText(const Edition& edition);
QString SplashAboutText(const Edition& edition);

class frmSplash : public QDialog {
    Q_OBJECT
public:
    // The load step: fills the texts and the delay for the current edition and settings.
    explicit frmSplash(const ProgramContext& program, QWidget* parent = nullptr);

    // Mode adjustments, made after loading and before the modal show.
    void prepareAbout();
    void prepareDialerAbout();

    // The three callers: load, adjust, show modally, unload. The start-up returns the tips window
    // it left open (null when the tips are switched off or already closed).
    static QPointer<frmTip> ShowStartUp(const ProgramContext& program);
    static void ShowAbout(const ProgramContext& program);
    // Opens the product web page when the user pressed Go To Web; returns whether it was pressed.
    static bool ShowDialerAbout(const ProgramContext& program);

    int16_t OpenWeb = 0;
    int32_t DelayTicks = 2;

    // Any close: in start-up mode, the tips window comes first when it is switched on.
    void done(int result) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFrame* m_frame1 = nullptr;
    QLabel* m_productName = nullptr;
    QLabel* m_programModel = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_aboutText = nullptr;
    QLabel* m_label1 = nullptr;
    QProgressBar* m_delayBar = nullptr;
    Timer* m_timer1 = nullptr;
    QCheckBox* m_enableDebug = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_webButton = nullptr;

    void tick();
    void pressOk();
    void pressHelp();

    const ProgramContext& m_program;
    QPointer<frmTip> m_tips;
    bool m_closing = false;
};

} // namespace calvora
