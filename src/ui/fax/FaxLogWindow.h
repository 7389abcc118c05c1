#pragma once
// The fax log (`FaxSendLog`, "Send Log"): every job with its status, recipient and scheduled
// time; view, resubmit into the Send-a-Fax window, and delete with the page files. On a
// workstation the jobs are the fax server's: the log asks for them as it opens and fetches the
// page files it shows.
#include "fax/FaxLog.h"
#include "ui/fax/FaxContext.h"

#include <QDialog>

class QTreeWidget;

namespace calvora {

class FaxLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit FaxLogWindow(SendFaxContext context, QWidget* parent = nullptr);
    ~FaxLogWindow() override;

    void FillList();

signals:
    // The user chose to resubmit this job; the window has hidden itself.
    void resubmit(qint64 faxid);

private:
    int CountSelected() const;
    qint64 currentFaxId() const;
    void sortBy(int column);
    void mFaxView_Click();
    void mFaxResubmit_Click();
    void mFaxDelete_Click();
    void openPart(const QString& part);

    SendFaxContext m_context;
    FaxLog m_log;
    QTreeWidget* m_list = nullptr;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace calvora
