#pragma once
// The cover page previews: the confidential, for-your-information and urgent pages drawn with
// the fax's values, shown modally by `ShowCoverPageByName`.
#include <QDialog>
#include <QPointer>
#include <QString>

namespace calvora {

struct CoverPageData {
    QString FromCompany, FromName, FromFax, FromPhone;
    QString ToName, ToCompany, ToFax;
    QString DateTime, Pages, Subject, CoverPageName, Comments;
};

enum class CoverKind { Confidential, ForYourInformation, Urgent };

class CoverPageWindow : public QDialog {
    Q_OBJECT
public:
    CoverPageWindow(CoverKind kind, const CoverPageData& data, QWidget* parent = nullptr);
};

// Shows the preview that matches `data.CoverPageName` (case ignored, not trimmed) and returns when
// it is closed; any other name shows nothing. The shown preview is listed in `shown` meanwhile,
// so a printed document can close it.
void ShowCoverPageByName(const CoverPageData& data, QWidget* parent,
                         QList<QPointer<QDialog>>* shown = nullptr);

} // namespace calvora
