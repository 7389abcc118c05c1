/*
 * Reads the edition's tips file into a list and shows one tip at random in a dialog whose Next Tip
 * button picks another. The dialog opens modally through ShowTips or, at start-up, as a modeless
 * window that deletes itself when closed. ShowAtStartup decides the start-up case from the
 * unattended flag and the stored switch. Every close writes the Show Tips box back to the Options
 * section.
 */
#include "ui/common/Tips.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "ui/common/TipOptions.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

std::optional<QStringList> ReadTipsFile(const QString& path) {
    if (path.isEmpty() || !FileExists(path))
        return std::nullopt;
    const std::optional<QByteArray> content = ReadRegularFile(ToFsPath(path));
    if (!content)
        return std::nullopt;
    QStringList tips;
    // Splitting on LF and chopping a trailing CR handles both line endings. Whitespace-only lines
    // are dropped, while kept lines stay untrimmed: "a\r\n  \r\nb" gives ["a", "b"].
    for (QString line : FromCp1252(*content).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!Trim(line).isEmpty())
            tips.append(line);
    }
    return tips;
}

// The generator is seeded from the clock, so each opening starts on a different sequence.
frmTip::frmTip(const ProgramContext& program, QWidget* parent)
    : QDialog(parent), m_loadTipsAtStartup(new QCheckBox(QStringLiteral("&Show Tips at Startup"))),
      m_nextTip(new QPushButton(QStringLiteral("&Next Tip"))), m_ok(new QPushButton(QStringLiteral("OK"))),
      m_tipText(new QLabel), m_random(quint32(Clock::nowMs())) {
    m_loadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    m_nextTip->setObjectName(QStringLiteral("cmdNextTip"));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_tipText->setObjectName(QStringLiteral("lblTipText"));
    setWindowTitle(QStringLiteral("Tip of the Day"));
    m_loadTipsAtStartup->setToolTip(QStringLiteral("Enables/Disables showing the tips at startup"));
    m_nextTip->setToolTip(QStringLiteral("Shows the next Tip"));
    m_ok->setToolTip(QStringLiteral("Hides this screen"));
    m_ok->setDefault(true);

    auto* heading = new QLabel(QStringLiteral("Did you know..."));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    m_tipText->setTextFormat(Qt::PlainText);
    m_tipText->setWordWrap(true);
    m_tipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tipText->setMinimumSize(360, 110);
    auto* panel = new QVBoxLayout;
    panel->addWidget(heading);
    panel->addWidget(m_tipText, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_nextTip);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(panel, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(m_loadTipsAtStartup);

    connect(m_nextTip, &QPushButton::clicked, this, &frmTip::pickRandomTip);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // The box follows the numeric reading of the key, while done saves it into showTips.
    m_loadTipsAtStartup->setChecked(TipOptions::read().showTipsBox);
    const QString tipFile = program.edition.TipFile;
    const QString tipPath = program.folders.file(tipFile);
    // When the file is refused or missing, m_tips stays empty, so the text shows the not-found
    // question and Next Tip does nothing.
    if (!RegularFileOrNothingTold(tipPath, QStringLiteral("tips")) || !LoadTips(tipPath))
        m_tipText->setText(QStringLiteral("That the ") + tipFile + QStringLiteral(" file was not found? "));
}

int16_t frmTip::LoadTips(const QString& path) {
    const std::optional<QStringList> tips = ReadTipsFile(path);
    if (!tips)
        return 0;
    m_tips = *tips;
    pickRandomTip();
    return -1;
}

void frmTip::pickRandomTip() {
    if (m_tips.isEmpty())
        return;
    // generateDouble lies in [0, 1), so m_current runs from 1 to the tip count. With 3 tips, 0.7
    // gives int(2.1) + 1 = 3, which DisplayCurrentTip shows as index 2.
    m_current = int(m_random.generateDouble() * m_tips.size()) + 1;
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
    if (m_tips.isEmpty())
        return;
    m_tipText->setText(m_tips.at(m_current - 1));
}

void frmTip::done(int result) {
    // Reread first, so saveAll writes back the other stored values unchanged and only the switch
    // changes.
    TipOptions options = TipOptions::read();
    options.showTips = m_loadTipsAtStartup->isChecked();
    options.saveAll(Refused::Dropped);
    QDialog::done(result);
}

void frmTip::ShowTips(const ProgramContext& program) {
    frmTip tip(program);
    Prompts().exec(tip);
}

frmTip* frmTip::OpenAtStartUp(const ProgramContext& program) {
    auto* tip = new frmTip(program);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing to finish: it closes with the main window rather than keep the program running.
    tip->setAttribute(Qt::WA_QuitOnClose, false);
    // Modeless, so the start-up goes on and the lines start while the window is open.
    tip->setModal(false);
    tip->show();
    return tip;
}

bool frmTip::ShowAtStartup(const ProgramContext& program) {
    // An unattended start never opens the tips, whatever the switch says.
    return !program.unattended && TipOptions::read().showTips;
}

} // namespace calvora
