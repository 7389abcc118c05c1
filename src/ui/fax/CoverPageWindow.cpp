#include "ui/fax/CoverPageWindow.h"

#include "base/Prompts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace calvora {

namespace {

// Layout in twips of the page area, one table per kind.
struct CoverLayout {
    QSize client;
    QRect page;
    int captionLeft, valueLeft, valueWidth;
    bool italicCaptions, boldNames;
    int rowTops[10];
    QRect comment;
    bool showToFax;
};

const CoverLayout kLayouts[] = {
    {{6255, 8790},
     {45, 45, 6135, 8700},
     465,
     1995,
     3855,
     true,
     true,
     {1290, 1530, 1785, 2130, 2370, 2610, 2895, 3240, 3525, 3810},
     {195, 4275, 5745, 4320},
     true},
    {{6285, 8790},
     {60, 60, 6135, 8685},
     240,
     1665,
     4170,
     false,
     false,
     {1035, 1320, 1605, 1965, 2220, 2490, 2745, 3105, 3390, 3675},
     {255, 4140, 5625, 4140},
     false},
    {{6255, 8145},
     {60, 45, 6135, 8040},
     465,
     1995,
     3855,
     true,
     true,
     {1500, 1785, 2070, 2400, 2640, 2880, 3150, 3480, 3765, 4050},
     {435, 4395, 5445, 3435},
     false},
};

int Px(int twips) {
    return twips * 96 / 1440;
}

QRect Px(const QRect& r) {
    return {Px(r.x()), Px(r.y()), Px(r.width()), Px(r.height())};
}

QLabel* Text(QWidget* page, const QString& text, const QRect& twips, double points, bool bold = false,
             bool italic = false) {
    auto* label = new QLabel(text, page);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    label->setFont(font);
    label->setGeometry(Px(twips));
    return label;
}

void Rule(QWidget* page, const QRect& twips) {
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::Box);
    rule->setGeometry(Px(twips));
}

} // namespace

CoverPageWindow::CoverPageWindow(CoverKind kind, const CoverPageData& data, QWidget* parent)
    : QDialog(parent) {
    const CoverLayout& l = kLayouts[static_cast<int>(kind)];
    static const char* const kNames[] = {"CoverCon", "CoverFYI", "CoverUrg"};
    setObjectName(QString::fromLatin1(kNames[static_cast<int>(kind)]));
    setWindowTitle(QStringLiteral("Cover Page"));
    setFixedSize(Px(l.client.width()), Px(l.client.height()));
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page"));
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    page->setPalette(white);
    page->setGeometry(Px(l.page));

    switch (kind) {
    case CoverKind::Confidential:
        Text(page, QStringLiteral("fax"), {210, 90, 4965, 1125}, 60, true);
        Text(page, QStringLiteral("c o n f i d e n t i a l "), {705, 225, 4965, 315}, 14.25);
        Rule(page, {225, 150, 5625, 15});
        Rule(page, {255, 4200, 5595, 15});
        break;
    case CoverKind::ForYourInformation:
        Text(page, QStringLiteral("F O R   Y O U R   I N F O R M A T I O N"), {540, 420, 4965, 255}, 9.75,
             true)
            ->setAlignment(Qt::AlignCenter);
        Rule(page, {225, 135, 5625, 675});
        Rule(page, {225, 285, 5625, 675});
        Rule(page, {225, 3975, 5625, 105});
        Rule(page, {180, 8415, 5625, 105});
        break;
    case CoverKind::Urgent:
        Text(page, QStringLiteral("urgent"), {180, -60, 4965, 1125}, 48, true, true);
        Text(page, QStringLiteral("f a c s i m i l e"), {225, 1050, 4965, 375}, 14.25);
        Rule(page, {225, 885, 5625, 15});
        Rule(page, {480, 4320, 5370, 15});
        break;
    }

    struct Row {
        const char* caption;
        const char* label;
        const QString& value;
        bool name;
    };
    const Row rows[] = {{"To:", "To_Name", data.ToName, true},
                        {"Company:", "To_Company", data.ToCompany, false},
                        {"Fax number:", "To_Fax", data.ToFax, false},
                        {"From:", "From_Name", data.FromName, true},
                        {"", "From_Company", data.FromCompany, true},
                        {"Fax number:", "From_Fax", data.FromFax, false},
                        {"Phone number:", "From_Phone", data.FromPhone, false},
                        {"Date & Time:", "Date_Time", data.DateTime, false},
                        {"Pages sent:", "Pages", data.Pages, false},
                        {"Re:", "Subject", data.Subject, false}};
    for (int i = 0; i < 10; ++i) {
        const Row& row = rows[i];
        const bool hidden = i == 2 && !l.showToFax;
        if (*row.caption) {
            QLabel* caption = Text(page, QString::fromLatin1(row.caption),
                                   {l.captionLeft, l.rowTops[i], 1350, 255}, 8.25, false, l.italicCaptions);
            caption->setVisible(!hidden);
        }
        const bool big = row.name && l.boldNames;
        QLabel* value =
            Text(page, row.value, {l.valueLeft, l.rowTops[i], l.valueWidth, 255}, big ? 9 : 8.25, big);
        value->setObjectName(QString::fromLatin1(row.label));
        value->setTextFormat(Qt::PlainText);
        value->setVisible(!hidden);
    }
    QLabel* comment = Text(page, data.Comments, l.comment, 6.75);
    comment->setObjectName(QStringLiteral("Comment"));
    comment->setTextFormat(Qt::PlainText);
    comment->setWordWrap(true);
    comment->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* cancel = new QPushButton(QStringLiteral("Close"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(width() - 80, height() - 30, 72, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ShowCoverPageByName(const CoverPageData& data, QWidget* parent, QList<QPointer<QDialog>>* shown) {
    const QString k = data.CoverPageName.toLower();
    CoverKind kind;
    if (k == QLatin1String("for your information"))
        kind = CoverKind::ForYourInformation;
    else if (k == QLatin1String("urgent!"))
        kind = CoverKind::Urgent;
    else if (k == QLatin1String("confidential!"))
        kind = CoverKind::Confidential;
    else
        return;
    CoverPageWindow window(kind, data, parent);
    if (shown)
        shown->append(&window);
    Prompts().exec(window);
    if (shown)
        shown->removeAll(&window);
}

} // namespace calvora
