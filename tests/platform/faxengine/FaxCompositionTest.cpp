// The pages of a fax as the recipient gets them: cover pages drawn from their layout and read back
// by OCR, pages of the other resolution converted, the header line on every page.
#include "platform/faxengine/FaxComposition.h"
#include "support/Environment.h"
#include "support/FaxFixtures.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace calvora::test {

using namespace calvora::faxengine;

namespace {

class FaxCompositionTest : public EnvironmentTest {};

// A page whose row y has its first byte set to y, so each row is known by its first byte.
FaxPage NumberedRows(int rows, float lpi) {
    FaxPage page(1728, rows, lpi);
    for (int y = 0; y < rows; ++y)
        page.row(y)[0] = uint8_t(y);
    return page;
}

std::vector<int> RowNumbers(const FaxPage& page) {
    std::vector<int> numbers;
    for (int y = 0; y < page.rows; ++y)
        numbers.push_back(page.row(y)[0]);
    return numbers;
}

bool SameRows(const FaxPage& a, const FaxPage& b, int from, int to) {
    for (int y = from; y < to; ++y)
        if (!std::equal(a.row(y), a.row(y) + a.stride(), b.row(y)))
            return false;
    return true;
}

QString Unspaced(QString text) {
    return text.remove(u' ').toLower();
}

} // namespace

TEST_F(FaxCompositionTest, PagesOfTheOtherResolutionLoseOrRepeatRows) {
    struct Case {
        int rows;
        float from, to;
        std::vector<int> kept;
        float yres;
    };
    for (const Case& c :
         {Case{6, kFineLpi, kStandardLpi, {1, 3, 5}, kStandardLpi},
          Case{3, kStandardLpi, kFineLpi, {0, 0, 1, 1, 2, 2}, kFineLpi},
          Case{4, kFineLpi, kFineLpi, {0, 1, 2, 3}, kFineLpi},
          // A page of 200 lines per inch is a fine page as it is.
          Case{2, 200.0f, kFineLpi, {0, 1}, 200.0f}, Case{8, 391.0f, kFineLpi, {1, 3, 5, 7}, kFineLpi},
          Case{8, 391.0f, kStandardLpi, {2, 6}, kStandardLpi}}) {
        const FaxPage page = AtResolution(NumberedRows(c.rows, c.from), c.to);
        EXPECT_EQ(RowNumbers(page), c.kept) << c.from << " to " << c.to;
        EXPECT_EQ(page.yres, c.yres);
        EXPECT_EQ(page.width, 1728);
    }
}

TEST_F(FaxCompositionTest, TheHeaderFillsItsPlaceholders) {
    PageHeaderValues values;
    values.senderName = "Bob Jones ";
    values.senderCompany = " Calvora Office ";
    values.senderFax = "555 0199 ";
    values.sentAt = QDateTime(QDate(2026, 3, 2), QTime(9, 5, 59));
    EXPECT_EQ(ExpandPageHeader("from : %r, %y  fax : %x | page %c of %p | %d %t", values, 2, 3),
              "from : Bob Jones, Calvora Office  fax : 555 0199 | page 2 of 3 | 02 Mar 2026 09:05");
    EXPECT_EQ(ExpandPageHeader("100%% %q %", values, 1, 1), "100% %q %");
    // The comma between the sender's name and company stands only between the two.
    const QString format = "from : %r, %y  fax : %x | page %c of %p | %d %t";
    for (const auto& [name, company, header] :
         {std::tuple{"", "", "from :   fax : 555 0199 | page 1 of 1 | 02 Mar 2026 09:05"},
          std::tuple{"Bob Jones", "", "from : Bob Jones  fax : 555 0199 | page 1 of 1 | 02 Mar 2026 09:05"},
          std::tuple{"", "Calvora Office",
                     "from : Calvora Office  fax : 555 0199 | page 1 of 1 | 02 Mar 2026 09:05"}}) {
        values.senderName = name;
        values.senderCompany = company;
        EXPECT_EQ(ExpandPageHeader(format, values, 1, 1), header);
    }
    EXPECT_EQ(SendingDateTime(QDateTime(QDate(2026, 12, 31), QTime(23, 59))), "31 Dec 2026 23:59");
}

TEST_F(FaxCompositionTest, EachCoverPageReadsAsItsLayoutSaysAtEitherResolution) {
    for (float lpi : {kFineLpi, kStandardLpi}) {
        for (CoverKind kind : {CoverKind::Confidential, CoverKind::ForYourInformation, CoverKind::Urgent}) {
            const FaxPage page = CoverFaxPage(CoverPage(kind, CoverValues()), lpi, PageRows(lpi));
            EXPECT_EQ(page.width, 1728);
            EXPECT_EQ(page.yres, lpi);
            const QString text = PageText(page);
            const QString unspaced = Unspaced(text);
            // The urgent page is known by its "facsimile": OCR does not read the large slanted
            // "urgent" reliably.
            static const char* const kTitles[] = {"confidential", "foryourinformation", "facsimile"};
            EXPECT_TRUE(unspaced.contains(kTitles[static_cast<int>(kind)])) << text.toStdString();
            for (const char* value : {"Ann Smith", "Acme Trading", "Bob Jones", "Calvora Office",
                                      "Quarterly figures", "Please call me back"})
                EXPECT_TRUE(text.contains(value)) << value << " in " << text.toStdString();
            // Only the confidential page shows the recipient's fax number.
            EXPECT_EQ(text.contains("5550100"), kind == CoverKind::Confidential) << text.toStdString();
        }
    }
}

// A recipient's name and company as long as their boxes take (40 characters) print whole on every
// kind of cover page, as do the sender's boxes, which take any length.
TEST_F(FaxCompositionTest, WhatTheBoxesTakePrintsWholeOnTheCoverPage) {
    CoverPageData data = CoverValues();
    data.ToName = "Maximilian Worthington-Wolfe MBE OBE KCB";
    data.ToCompany = "Wolverhampton Wanderers Memorabilia Mkts";
    data.FromCompany = "Calvora Advanced Telephony Worldwide Holdings WMW";
    data.Subject = "Quarterly figures for the Midlands and Wales Warehouses";
    ASSERT_EQ(data.ToName.size(), 40);
    ASSERT_EQ(data.ToCompany.size(), 40);
    for (CoverKind kind : {CoverKind::Confidential, CoverKind::ForYourInformation, CoverKind::Urgent}) {
        const QString text =
            Unspaced(PageText(CoverFaxPage(CoverPage(kind, data), kFineLpi, PageRows(kFineLpi))));
        for (const QString& value : {data.ToName, data.ToCompany, data.FromCompany, data.Subject})
            EXPECT_TRUE(text.contains(Unspaced(value)))
                << int(kind) << ": " << value.toStdString() << " in " << text.toStdString();
    }
}

// The rule under "urgent" stands below the word: the rows just above and just below it are white,
// so no letter (the "g" least of all) runs into it.
TEST_F(FaxCompositionTest, TheRuleUnderUrgentStandsBelowTheLetters) {
    for (float lpi : {kFineLpi, kStandardLpi}) {
        SCOPED_TRACE(lpi);
        const FaxPage page = CoverFaxPage(CoverPage(CoverKind::Urgent, CoverValues()), lpi, PageRows(lpi));
        const auto inkIn = [&](int y) {
            int black = 0;
            for (int x = 0; x < page.width; ++x)
                black += page.black(x, y);
            return black;
        };
        int ruleTop = HeaderRows(lpi);
        while (ruleTop < page.rows && inkIn(ruleTop) < page.width * 6 / 10)
            ++ruleTop;
        ASSERT_LT(ruleTop, page.rows / 4) << "the rule near the top";
        int ruleBottom = ruleTop;
        while (inkIn(ruleBottom + 1) >= page.width * 6 / 10)
            ++ruleBottom;
        int wordRows = 0;
        for (int y = HeaderRows(lpi); y < ruleTop; ++y)
            wordRows += inkIn(y) > 0;
        EXPECT_GT(wordRows, 10) << "the word above the rule";
        EXPECT_EQ(inkIn(ruleTop - 1), 0) << "row " << ruleTop - 1;
        EXPECT_EQ(inkIn(ruleBottom + 1), 0) << "row " << ruleBottom + 1;
    }
}

// A cover page prints as one page with the pages it goes before: as long as the first of them at
// the fax's resolution, or a page of the usual length when it goes alone, and all of it drawn.
TEST_F(FaxCompositionTest, ACoverPageIsAsLongAsThePagesItTravelsWith) {
    const QString fine = home() + "/fine.tif", standard = home() + "/standard.tif",
                  shortPage = home() + "/short.tif", out = home() + "/fax.tif";
    MakeFaxPages(fine, 1, true);
    MakeFaxPages(standard, 1, false);
    {
        FaxPageWriter writer(shortPage, 1);
        ASSERT_TRUE(writer.write(FaxPage(1728, 1500, kFineLpi)));
        ASSERT_TRUE(writer.close());
    }
    struct Case {
        QStringList files;
        float lpi;
        int rows;
    };
    for (const Case& c : {Case{{}, kFineLpi, 2156}, Case{{}, kStandardLpi, 1078},
                          Case{{fine}, kFineLpi, 2156}, Case{{standard}, kFineLpi, 2156},
                          Case{{fine}, kStandardLpi, 1078}, Case{{shortPage, fine}, kFineLpi, 1500}}) {
        for (CoverKind kind : {CoverKind::Confidential, CoverKind::ForYourInformation, CoverKind::Urgent}) {
            FaxContent content;
            content.cover = kind;
            content.coverData = CoverValues();
            content.pageFiles = c.files;
            content.lpi = c.lpi;
            QString error;
            ASSERT_EQ(ComposeFax(content, out, &error), 1 + c.files.size()) << error.toStdString();
            const std::vector<FaxPage> pages = ReadFaxPages(out);
            const std::string at = std::to_string(int(kind)) + " at " + std::to_string(c.lpi) + " with " +
                                   c.files.join(",").toStdString();
            ASSERT_EQ(pages[0].rows, c.rows) << at;
            ASSERT_EQ(pages[0].yres, c.lpi) << at;
            // Nothing of the layout is cut off: the comments at its foot are on the page.
            EXPECT_TRUE(PageText(pages[0]).contains("Please call me back")) << at;
        }
    }
}

TEST_F(FaxCompositionTest, ACommentLongerThanItsBoxIsCutAtTheBoxEdge) {
    CoverPageData data = CoverValues();
    const FaxPage shortComment =
        CoverFaxPage(CoverPage(CoverKind::ForYourInformation, data), kFineLpi, PageRows(kFineLpi));
    data.Comments = QString("A long comment that fills its box. ").repeated(150);
    const FaxPage longComment =
        CoverFaxPage(CoverPage(CoverKind::ForYourInformation, data), kFineLpi, PageRows(kFineLpi));
    ASSERT_EQ(longComment.rows, shortComment.rows);
    // The box ends at 8280 twips of the page, the bar at its foot starts at 8415: what lies
    // between, and the bar below, are the same on both pages.
    // The page area, 8685 twips high, fills the page below the header line.
    const double rowsPerTwip = double(PageRows(kFineLpi) - HeaderRows(kFineLpi)) / 8685;
    const int boxEnd = HeaderRows(kFineLpi) + int(std::ceil(8280 * rowsPerTwip)) + 1;
    EXPECT_TRUE(SameRows(shortComment, longComment, boxEnd, longComment.rows));
    EXPECT_FALSE(SameRows(shortComment, longComment, 0, boxEnd));
}

TEST_F(FaxCompositionTest, AFaxIsItsCoverPageThenItsPagesAtItsResolutionEachUnderItsHeader) {
    const QString fine = home() + "/fine.tif", standard = home() + "/standard.tif", out = home() + "/fax.tif";
    MakeFaxPages(fine, 2, true);
    MakeFaxPages(standard, 1, false);
    FaxContent content;
    content.cover = CoverKind::Urgent;
    content.coverData = CoverValues();
    content.pageFiles = {fine, standard};
    content.headerFormat = "from : %r | page %c of %p";
    content.header.senderName = "Ann Smith";
    content.header.sentAt = QDateTime(QDate(2026, 3, 2), QTime(9, 5));
    content.lpi = kStandardLpi;
    QString error;
    ASSERT_EQ(ComposeFax(content, out, &error), 4) << error.toStdString();

    const std::vector<FaxPage> pages = ReadFaxPages(out);
    ASSERT_EQ(pages.size(), 4u);
    for (const FaxPage& page : pages)
        EXPECT_EQ(page.yres, kStandardLpi);
    // The cover page is the layout's drawing with the fax's date and page count.
    CoverPageData data = CoverValues();
    data.DateTime = "02 Mar 2026 09:05";
    data.Pages = "4";
    FaxPage cover = CoverFaxPage(CoverPage(CoverKind::Urgent, data), kStandardLpi, PageRows(kStandardLpi));
    StampHeader(cover, "from : Ann Smith | page 1 of 4");
    EXPECT_EQ(pages[0].bits, cover.bits);
    // The fine pages are halved, the standard one kept; each carries its own header line.
    const QString both = home() + "/both.tif";
    ASSERT_TRUE(JoinFaxPages({fine, standard}, both, &error));
    QString difference;
    EXPECT_TRUE(SamePagesUnderHeader(both, out, 1, &difference)) << difference.toStdString();
    for (int n = 2; n <= 4; ++n) {
        FaxPage header(1728, pages[size_t(n - 1)].rows, kStandardLpi);
        StampHeader(header, QStringLiteral("from : Ann Smith | page %1 of 4").arg(n));
        EXPECT_TRUE(SameRows(header, pages[size_t(n - 1)], 0, HeaderRows(kStandardLpi))) << n;
    }
    EXPECT_TRUE(PageText(pages[2]).contains("page 3 of 4"));
}

TEST_F(FaxCompositionTest, NothingToSendOrAFileThatIsNoFaxLeavesNoPageFile) {
    const QString out = home() + "/fax.tif", text = home() + "/notes.tif";
    QString error;
    EXPECT_EQ(ComposeFax(FaxContent(), out, &error), 0);
    EXPECT_EQ(error, "No pages to send");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    FaxContent content;
    content.cover = CoverKind::Confidential;
    content.pageFiles = {text};
    EXPECT_EQ(ComposeFax(content, out, &error), 0);
    EXPECT_TRUE(error.contains("notes.tif")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out));
}

// The large "fax" of the confidential page stands whole in its label, clear of the "To:" row under
// it: the page's foot of the word lies within the label, with white rows between it and the row.
TEST_F(FaxCompositionTest, TheLargeFaxStandsWholeAboveTheRowsUnderIt) {
    for (float lpi : {kFineLpi, kStandardLpi}) {
        SCOPED_TRACE(lpi);
        const CoverPage cover(CoverKind::Confidential, CoverValues());
        const FaxPage page = CoverFaxPage(cover, lpi, PageRows(lpi));
        const QSize area = cover.pageAreaTwips().size();
        const int band = HeaderRows(lpi);
        // The page area as the page draws it: as large as the width and the rows allow, centred.
        const double dotsPerTwip =
            std::min(double(page.width) / area.width(), (page.rows - band) * 204.0 / lpi / area.height());
        const double rowsPerTwip = dotsPerTwip * lpi / 204.0;
        const double left = (page.width - area.width() * dotsPerTwip) / 2;
        const auto row = [&](int twips) { return band + int(twips * rowsPerTwip); };
        // The word's label: 210, 90, 4965 x 1125; the row under it starts at 1290.
        const auto inkIn = [&](int y) {
            int black = 0;
            for (int x = int(left + 210 * dotsPerTwip); x < int(left + (210 + 4965) * dotsPerTwip); ++x)
                black += page.black(x, y);
            return black;
        };
        int foot = row(1215);
        while (foot > row(600) && inkIn(foot) == 0)
            --foot;
        EXPECT_LT(foot, row(1215) - 1) << "the word's foot within its label";
        EXPECT_GT(foot, row(1050)) << "the word stands low in its label, as laid out";
    }
}

} // namespace calvora::test
