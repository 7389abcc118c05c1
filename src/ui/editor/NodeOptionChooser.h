#pragma once
#include "script/OutcomeChooser.h"

namespace calvora {

// Lets the user tick a branching action's outcomes in the editor's check-list dialog.
class NodeOptionChooser : public OutcomeChooser {
public:
    std::optional<QList<bool>> chooseOutcomes(const QString& caption, const QStringList& items) override;
};

} // namespace calvora
