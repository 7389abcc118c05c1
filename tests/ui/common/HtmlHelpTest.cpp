// The program's own help pages, opened in the desktop's browser, and what the user is told when a
// page or the browser is missing.
#include "ui/common/HtmlHelp.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"
#include "support/UrlCatcher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

using namespace calvora;

class HtmlHelpTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    QString helpFile() const { return G().folders.file(G().edition.HelpFile); }
    QString pages() const { return home() + "qeltmodem/"; }
};

TEST_F(HtmlHelpTest, EveryTopicTheWindowsNameHasAPageWhoseLinksLeadToPages) {
    test::UrlCatcher desktop;
    const struct {
        const char* topic;
        const char* page;
    } topics[] = {
        {"", "index.htm"},
        {"script.htm", "script.htm"},
        {"send_fax.htm", "send_fax.htm"},
        {"fax setup.htm", "fax setup.htm"},
        {"messages.htm", "messages.htm"},
        {"ipdialer.htm", "ipdialer.htm"},
        {"ipdivazuraviz.htm", "ipdivazuraviz.htm"},
        {"ipsetup.htm>sidewindow", "ipsetup.htm"},
        {"ipvideosetup.htm>sidewindow", "ipvideosetup.htm"},
        {"ipphonefirewalls.htm", "ipphonefirewalls.htm"},
        {"videophonefirewalls.htm>sidewindow", "videophonefirewalls.htm"},
    };
    for (const auto& t : topics) {
        SCOPED_TRACE(t.topic);
        desktop.opened.clear();
        EXPECT_TRUE(ShowHtmlHelp(helpFile(), QString::fromLatin1(t.topic)));
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(pages() + t.page));
    }
    EXPECT_TRUE(prompter().shown.isEmpty());

    // No page links to one that is not there.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QString& page : QDir(pages()).entryList({"*.htm"}, QDir::Files)) {
        const QString html = QString::fromUtf8(readFile(pages() + page));
        EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
        for (auto m = link.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_TRUE(QFile::exists(pages() + target))
                << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST_F(HtmlHelpTest, AMissingPageOrNoBrowserIsToldNeverNothing) {
    {
        test::UrlCatcher desktop;
        EXPECT_FALSE(ShowHtmlHelp(helpFile(), "nosuchpage.htm"));
        EXPECT_TRUE(desktop.opened.isEmpty());
        ASSERT_EQ(prompter().messages().size(), 1);
        EXPECT_TRUE(
            prompter().messages().first().startsWith("There is no help page for this topic (nosuchpage.htm)"))
            << prompter().messages().first().toStdString();
    }
    // Without the catcher this desktop has no browser or mail program at all.
    prompter().shown.clear();
    EXPECT_FALSE(ShowHtmlHelp(helpFile(), "send_fax.htm"));
    EXPECT_FALSE(OpenOnDesktop(QUrl("mailto:ann@example.com"), "a new e-mail message"));
    const QStringList told = prompter().messages();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("The desktop could not open the help page (" + pages() + "send_fax.htm)"))
        << told[0].toStdString();
    EXPECT_TRUE(
        told[1].startsWith("The desktop could not open a new e-mail message (mailto:ann@example.com)"))
        << told[1].toStdString();
}
