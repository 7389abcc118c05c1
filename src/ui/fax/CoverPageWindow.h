#pragma once
// The cover page previews: the confidential, for-your-information and urgent pages drawn with
// the fax's values by the same drawing as the page the fax engine sends, shown modally by
// `ShowCoverPageByName`.
#include "platform/faxengine/CoverPage.h"

#include <QDialog>
#include <QPointer>
#include <QString>

namespace calvora {

using faxengine::CoverKind;
using faxengine::CoverPageData;

class CoverPageWindow : public QDialog {
    Q_OBJECT
public:
    CoverPageWindow(CoverKind kind, const CoverPageData& data, QWidget* parent = nullptr);

    // What the window shows.
    const faxengine::CoverPage& page() const { return m_page; }

private:
    faxengine::CoverPage m_page;
};

// Shows the preview that matches `data.CoverPageName` (case ignored, not trimmed) and returns when
// it is closed; any other name shows nothing. The shown preview is listed in `shown` meanwhile,
// so a printed document can close it.
void ShowCoverPageByName(const CoverPageData& data, QWidget* parent,
                         QList<QPointer<QDialog>>* shown = nullptr);

} // namespace calvora
