// What a failed comparison shows: Qt's texts as text, the program's enumerations by name, in every
// namespace that declares them, and a value no enumerator names by its type and number.
#include "base/FileReplacement.h"
#include "base/RegularFile.h"
#include "platform/faxengine/CoverPage.h"
#include "platform/media/CommittedFile.h"
#include "platform/tapi/VideoWindow.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace calvora;

TEST(FailurePrints, QtTextsPrintAsTextAndEnumeratorsByName) {
    const struct {
        std::string printed;
        const char* expected;
    } cases[] = {
        {testing::PrintToString(QString("Ann \"B\"")), R"("Ann \"B\"")"},
        {testing::PrintToString(QByteArray("ring\n")), R"("ring\n")"},
        {testing::PrintToString(QStringList{"a", "b"}), R"({ "a", "b" })"},
        {testing::PrintToString(Readers::OwnerAlone), "Readers::OwnerAlone"},
        {testing::PrintToString(FileReplacement::AtName::Replace), "FileReplacement::AtName::Replace"},
        {testing::PrintToString(tapi::VideoWindow::Picture::OwnCamera),
         "tapi::VideoWindow::Picture::OwnCamera"},
        {testing::PrintToString(media::CommittedFile::Replace::No), "media::CommittedFile::Replace::No"},
        {testing::PrintToString(faxengine::CoverKind::Urgent), "faxengine::CoverKind::Urgent"},
        {testing::PrintToString(Readers(9)), "Readers(9)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}
