/*
 * Shows the check-list form with one unticked item per outcome and returns one tick flag per item,
 * in item order, or nothing unless the form is accepted through OK.
 */
#include "ui/editor/NodeOptionChooser.h"

#include "base/Prompts.h"
#include "ui/editor/NodeOptionForm.h"

namespace calvora {

std::optional<QList<bool>> NodeOptionChooser::chooseOutcomes(const QString& caption,
                                                             const QStringList& items) {
    NodeOptionForm form;
    form.useCheckList(true);
    form.setWindowTitle(caption);
    form.addCheckItems(items);
    if (Prompts().exec(form) != QDialog::Accepted || form.Cancel)
        return std::nullopt;
    QList<bool> ticked;
    for (int i = 0; i < items.size(); ++i)
        ticked.append(form.Selected(i));
    return ticked;
}

} // namespace calvora
