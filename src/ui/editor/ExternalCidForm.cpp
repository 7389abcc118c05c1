/*
 * Builds the external caller ID dialog: a field for how long to wait for the caller number after a
 * call, and an Edit button that opens the SQL dialog in caller-ID mode on the exchange the caller
 * passed in. OK refuses a wait below 6 seconds and otherwise clears Cancel and accepts. The caller
 * presets the wait with setMaxWaitTime before showing the dialog and reads it back with
 * maxWaitTime afterwards.
 */
#include "ui/editor/ExternalCidForm.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

frmExternalCIDDK280::frmExternalCIDDK280(SqlExchange& exchange, const QList<OdbcDataSource>& sources,
                                         ChooseVariable chooseVariable, QString helpFile, QWidget* parent)
    : QDialog(parent), m_exchange(exchange), m_sources(sources), m_chooseVariable(std::move(chooseVariable)),
      m_helpFile(std::move(helpFile)), m_maxWaitTime(new QLineEdit(this)) {
    setObjectName(QStringLiteral("frmExternalCIDDK280"));
    setWindowTitle(QStringLiteral("External Caller ID Settings"));
    m_maxWaitTime->setObjectName(QStringLiteral("MaxWaitTime"));
    auto* sql = NamedButton("ButtonEditSQL", "&Edit", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Max. waiting time for Caller ID after call is finished (in seconds)"),
                 m_maxWaitTime);
    form->addRow(QStringLiteral("SQL Query executed when Caller ID is processed"), sql);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QHBoxLayout* buttons = OkCancelRow(this, "CmdOk", "cmdCancel", [this] {
        // A refused wait leaves the dialog open with Cancel still true. A typed value of 5 is
        // refused, and 6 passes.
        if (Val(m_maxWaitTime->text()) < 6) {
            MsgBox(QStringLiteral("The maximum waiting time must be at least 6 seconds"));
            return;
        }
        Cancel = false;
        accept();
    });
    auto* help = NamedButton("HelpButton", "&Help", this);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, [this] { ShowHtmlHelpBeside(*this, m_helpFile); });
    connect(sql, &QPushButton::clicked, this, [this] {
        // The SQL dialog edits m_exchange in place, so a copy is taken first. On cancel, only
        // connect and query are put back; any other member of the exchange keeps what the dialog
        // left in it.
        const SqlExchange before = m_exchange;
        SQLForm dialog(m_exchange, m_sources, m_chooseVariable, m_helpFile, this);
        dialog.useCallerIdMode();
        Prompts().exec(dialog);
        if (dialog.Cancel) {
            m_exchange.connect = before.connect;
            m_exchange.query = before.query;
        }
    });
}

QString frmExternalCIDDK280::maxWaitTime() const {
    return m_maxWaitTime->text();
}

void frmExternalCIDDK280::setMaxWaitTime(const QString& seconds) {
    m_maxWaitTime->setText(seconds);
}

} // namespace calvora
