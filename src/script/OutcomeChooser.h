#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

// Asks the user which outcomes a branching action gets (the editor shows its check list): one
// tick per item, or nothing when the user cancelled.
class OutcomeChooser {
public:
    virtual ~OutcomeChooser() = default;
    virtual std::optional<QList<bool>> chooseOutcomes(const QString& caption, const QStringList& items) = 0;
};

} // namespace calvora
