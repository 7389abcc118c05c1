// The outcome check list as the editor shows it: what the user ticks, and what counts as a cancel.
#include "support/TestEnvironment.h"

#include "ui/editor/NodeOptionChooser.h"
#include "ui/editor/NodeOptionForm.h"

#include <QListWidget>
#include <QPushButton>

using namespace calvora;
using namespace calvora::test;

namespace {

// A fixture with nothing of its own: each test here gets only what CalvoraTest sets up.
class NodeOptionChooserTest : public CalvoraTest {};

} // namespace

// Three queued dialog answers meet the three chooseOutcomes calls in order. The first ticks item 2
// and presses OK, which gives {false, false, true}. The second ticks and accepts without OK, and
// the third ticks and presses Cancel; both of these give no value.
TEST_F(NodeOptionChooserTest, TicksComeBackOnlyThroughOk) {
    const QStringList days{"Monday", "Tuesday", "Wednesday"};
    QStringList seen;
    prompter().dialogs << [&](QDialog& d) {
        auto& form = dynamic_cast<NodeOptionForm&>(d);
        // Each item's text is recorded with "*" if it is already ticked, so `seen` equal to `days`
        // means every item starts unticked.
        for (int i = 0; i < form.findChild<QListWidget*>(QStringLiteral("NodeCheckOptions"))->count(); ++i)
            seen << form.findChild<QListWidget*>(QStringLiteral("NodeCheckOptions"))->item(i)->text() +
                        (form.Selected(i) ? "*" : "");
        form.setSelected(2, true);
        form.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        return form.result();
    };
    // accept() without the OK button leaves the tag at "cancel": that is a cancel.
    prompter().dialogs << [](QDialog& d) {
        auto& form = dynamic_cast<NodeOptionForm&>(d);
        form.setSelected(0, true);
        form.accept();
        return int(QDialog::Accepted);
    };
    prompter().dialogs << [](QDialog& d) {
        auto& form = dynamic_cast<NodeOptionForm&>(d);
        form.setSelected(0, true);
        form.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        return form.result();
    };

    NodeOptionChooser chooser;
    EXPECT_EQ(chooser.chooseOutcomes("Select the days", days), (QList<bool>{false, false, true}));
    EXPECT_EQ(seen, days) << "every showing starts unticked";
    // The prompt passed to chooseOutcomes is the text of the dialog the prompter recorded.
    EXPECT_EQ(prompter().shown.last().text, "Select the days");
    EXPECT_FALSE(chooser.chooseOutcomes("Select the days", days).has_value());
    EXPECT_FALSE(chooser.chooseOutcomes("Select the days", days).has_value());
}
