// Every dialog opens wide enough for its whole title, however few its controls: the window tests
// run under the rules the program installs.
#include "ui/common/TitleWidths.h"
#include "support/Environment.h"
#include "ui/editor/ActionDialogs.h"
#include "ui/editor/NodeOptionForm.h"
#include "ui/voicemail/MultiSelectForm.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <functional>
#include <memory>

using namespace calvora;

namespace {

using TitleWidthsTest = test::EnvironmentTest;

// The window manager writes the title in bold, at most the program's font, beside the window's
// icon and its three buttons.
int needs(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 96;
}

TEST_F(TitleWidthsTest, ASmallDialogOpensWideEnoughForItsTitle) {
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"Message Overview, Forward",
         [] {
             auto* d = new MultiSelectForm;
             d->addMailbox({"101", "Anna", "Lee"});
             return d;
         }},
        {"the editor's Only Answer On, Add", [] { return new frmAddPickupSchedule; }},
        {"a new Get 1 Digit",
         [] {
             auto* d = new NodeOptionForm;
             d->useCheckList(true);
             d->setWindowTitle("Select the digits that should be accepted");
             d->addCheckItems({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "#", "Other"});
             return d;
         }},
        {"an input box",
         [] {
             auto* d = new QInputDialog;
             d->setWindowTitle("Please enter the new password for remote message retrieval");
             return d;
         }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QDialog> dialog(make());
        dialog->show();
        EXPECT_GE(dialog->width(), needs(dialog->windowTitle())) << "as it opens";
        QApplication::processEvents();
        EXPECT_GE(dialog->width(), needs(dialog->windowTitle())) << "once laid out";
        dialog->resize(10, dialog->height());
        EXPECT_GE(dialog->width(), needs(dialog->windowTitle())) << "made narrower by hand";
        dialog->close();
    }
}

// A dialog that is wider than its title keeps its width; one shown again is not widened twice.
TEST_F(TitleWidthsTest, AWideDialogKeepsItsWidth) {
    frmAddPickupSchedule dialog;
    dialog.setWindowTitle("Add");
    dialog.resize(500, dialog.sizeHint().height());
    dialog.show();
    EXPECT_EQ(dialog.width(), 500);
    dialog.hide();
    dialog.setWindowTitle("Add a Pickup Schedule");
    dialog.show();
    EXPECT_EQ(dialog.width(), 500);
}

} // namespace
