/*
 * Shows a random tip from the edition's tip file in a dialog and keeps the startup choice in
 * Options/ShowTips. The file is read into a list once, when the dialog is built. "Next Tip" draws
 * again from that list, and every way of closing the dialog saves the checkbox.
 */
#include "ui/main/Tips.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"

#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

const QString kSection = QStringLiteral("Options");
const QString kKey = QStringLiteral("ShowTips");

} // namespace

// Returns nullopt for an empty path, a missing file or one that cannot be opened. An existing file
// with only blank lines gives an empty list instead.
std::optional<QStringList> ReadTipsFile(const QString& path) {
    if (path.isEmpty() || !FileExists(path))
        return std::nullopt;
    QFile file(ToFsPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList tips;
    // Decodes the file as Windows-1252 and splits it on LF, chopping a trailing CR so that CRLF
    // files give the same lines. A line is kept untrimmed and is dropped only when Trim leaves it
    // empty.
    for (QString line : FromCp1252(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!Trim(line).isEmpty())
            tips.append(line);
    }
    return tips;
}

frmTip::frmTip(const ProgramContext& program, QWidget* parent)
    : QDialog(parent), chkLoadTipsAtStartup(new QCheckBox(QStringLiteral("&Show Tips at Startup"))),
      cmdNextTip(new QPushButton(QStringLiteral("&Next Tip"))), cmdOK(new QPushButton(QStringLiteral("OK"))),
      lblTipText(new QLabel), m_random(quint32(Clock::nowMs())) {
    setWindowTitle(QStringLiteral("Tip of the Day"));
    chkLoadTipsAtStartup->setToolTip(QStringLiteral("Enables/Disables showing the tips at startup"));
    cmdNextTip->setToolTip(QStringLiteral("Shows the next Tip"));
    cmdOK->setToolTip(QStringLiteral("Hides this screen"));
    cmdOK->setDefault(true);

    auto* heading = new QLabel(QStringLiteral("Did you know..."));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setMinimumSize(360, 110);
    auto* panel = new QVBoxLayout;
    panel->addWidget(heading);
    panel->addWidget(lblTipText, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdNextTip);
    buttons->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(panel, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(chkLoadTipsAtStartup);

    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::pickRandomTip);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Only "1" and "0" are ever written; anything else shows as off.
    chkLoadTipsAtStartup->setChecked(Val(GetAppSetting(kSection, kKey, QStringLiteral("1"))) == 1);
    const QString tipFile = program.edition.TipFile;
    if (!LoadTips(program.folders.file(tipFile)))
        lblTipText->setText(QStringLiteral("That the ") + tipFile + QStringLiteral(" file was not found? "));
}

// Returns -1 when the file was read and 0 when it was not. The constructor shows its not-found
// text only on 0, so a file with no tips leaves the text empty.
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
    // generateDouble stays below 1, so m_current runs from 1 to size. With 5 tips, 0.93 gives
    // int(4.65)+1 = 5, and DisplayCurrentTip subtracts the 1 again.
    m_current = int(m_random.generateDouble() * m_tips.size()) + 1;
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
    if (m_tips.isEmpty())
        return;
    lblTipText->setText(m_tips.at(m_current - 1));
}

// OK (accept) as well as Escape or the close box (reject) all end here, so the checkbox is saved
// however the dialog closes.
void frmTip::done(int result) {
    SaveAppSetting(kSection, kKey,
                   chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(result);
}

void frmTip::ShowTips(const ProgramContext& program) {
    frmTip tip(program);
    Prompts().exec(tip);
}

bool frmTip::ShowAtStartup(const ProgramContext& program) {
    // Unattended runs never show the tips. Otherwise the stored text must be exactly "1", and a
    // missing key counts as "1".
    return !program.unattended && GetAppSetting(kSection, kKey, QStringLiteral("1")) == QLatin1String("1");
}

} // namespace calvora
