#pragma once
// "Edit SQL Action": one database statement with the ODBC connection it runs on. It never opens
// the connection; OK checks the statement's first word and writes the connection as one text
// ("ODBC;DSN=…;UID=…;PWD=…;"). In the caller-ID mode only writing statements are accepted and the
// result field and variable are hidden.
#include "platform/db/Odbc.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace calvora {

// What the dialog edits: connection, statement, result field of a select and the variable that
// receives it.
struct SqlExchange {
    QString connect;
    QString query;
    QString field;
    QString variable;
};

// Shows the script's variables, as a dialog of `owner`, with `preset` chosen; returns the chosen
// name, nothing when cancelled.
using ChooseVariable = std::function<std::optional<QString>(const QString& preset, QWidget* owner)>;

class SQLForm : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is the program's help, which "&Help" opens.
    SQLForm(SqlExchange& exchange, const QList<OdbcDataSource>& sources, ChooseVariable chooseVariable,
            QString helpFile, QWidget* parent = nullptr);

    // False once OK has written the exchange.
    bool Cancel = true;
    // Hides the result field and variable: the statement of the external caller-ID lookup.
    void useCallerIdMode();

    // The value after `key` up to the next ";" (or the end); "" when the key is absent.
    static QString GetConnectStringValue(const QString& connect, const QString& key);

private:
    void GetDSNsAndDrivers(const QList<OdbcDataSource>& sources);
    void CmdOk_Click();

    SqlExchange& m_exchange;
    ChooseVariable m_chooseVariable;
    QString m_helpFile;
    QComboBox* m_cboDSNList = nullptr;
    QComboBox* m_cboDrivers = nullptr;
    QLineEdit* m_txtUID = nullptr;
    QLineEdit* m_txtPWD = nullptr;
    QLineEdit* m_txtDatabase = nullptr;
    QLineEdit* m_txtServer = nullptr;
    QLineEdit* m_sqlQuery = nullptr;
    QLineEdit* m_fieldToGet = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_varStored = nullptr;
    QPushButton* m_varbutton = nullptr;
};

} // namespace calvora
