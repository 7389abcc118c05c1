#include "ui/fax/CoverPageWindow.h"

#include "base/Prompts.h"

#include <QPainter>

namespace calvora {

namespace {

// The screen shows 15 twips to the pixel.
constexpr double kTwipsPerPixel = 15.0;

int Px(int twips) {
    return int(twips / kTwipsPerPixel);
}

// The page area: the cover page drawn at the screen's scale.
class CoverPageView : public QWidget {
public:
    CoverPageView(const faxengine::CoverPage& page, QWidget* parent) : QWidget(parent), m_page(page) {
        setObjectName(QStringLiteral("Page"));
        const QRect area = page.pageAreaTwips();
        setGeometry(Px(area.x()), Px(area.y()), Px(area.width()), Px(area.height()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        m_page.draw(painter);
    }

private:
    const faxengine::CoverPage& m_page;
};

} // namespace

CoverPageWindow::CoverPageWindow(CoverKind kind, const CoverPageData& data, QWidget* parent)
    : QDialog(parent), m_page(kind, data) {
    static const char* const kNames[] = {"CoverCon", "CoverFYI", "CoverUrg"};
    setObjectName(QString::fromLatin1(kNames[static_cast<int>(kind)]));
    setWindowTitle(QStringLiteral("Cover Page"));
    setFixedSize(Px(m_page.clientTwips().width()), Px(m_page.clientTwips().height()));
    // The page fills the window and nothing is drawn over it: a button there hid the last lines of
    // the comments and the foot bar. Escape and the window's close box close it.
    new CoverPageView(m_page, this);
}

void ShowCoverPageByName(const CoverPageData& data, QWidget* parent, QList<QPointer<QDialog>>* shown) {
    const std::optional<CoverKind> kind = faxengine::CoverKindOfName(data.CoverPageName);
    if (!kind)
        return;
    CoverPageWindow window(*kind, data, parent);
    if (shown)
        shown->append(&window);
    Prompts().exec(window);
    if (shown)
        shown->removeAll(&window);
}

} // namespace calvora
