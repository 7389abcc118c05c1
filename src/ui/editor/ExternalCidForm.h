#pragma once
// "External Caller ID Settings": how long a line waits after a call for the switchboard's caller
// number, and the statement run once it is known (edited in the SQL dialog's caller-ID mode).
#include "ui/editor/SqlForm.h"

#include <QDialog>

class QLineEdit;

namespace calvora {

class frmExternalCIDDK280 : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is the program's help, which "&Help" opens here and in the SQL dialog.
    frmExternalCIDDK280(SqlExchange& exchange, const QList<OdbcDataSource>& sources,
                        ChooseVariable chooseVariable, QString helpFile, QWidget* parent = nullptr);
    // True until an accepted OK (a wait of at least 6 seconds).
    bool Cancel = true;
    QString maxWaitTime() const;
    void setMaxWaitTime(const QString& seconds);

private:
    SqlExchange& m_exchange;
    QList<OdbcDataSource> m_sources;
    ChooseVariable m_chooseVariable;
    QString m_helpFile;
    QLineEdit* m_maxWaitTime = nullptr;
};

} // namespace calvora
