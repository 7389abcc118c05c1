#pragma once
// The property panel of a script window as a model: the rows (caption, value, picker mark) of the
// shown action, the label naming its type, the shown action's key and the node colours that mark
// it, and the checks and write-backs of a value edited in place. The window's two lists show
// `rows`; tests read them without a widget.
#include "ui/editor/PropertyFields.h"

#include <QList>
#include <QObject>
#include <QString>

namespace calvora {

class LineView;
class ScriptDocument;
struct CallData;
struct ScriptAction;

struct PropertyRow {
    QString caption;
    QString value;
    // Edited through the ".." button and a picker; otherwise edited in place.
    bool picker = false;
    // What the row is: the edit and the ".." button act on it.
    const PropertyField* field = nullptr;
};

class PropertyPanel : public QObject {
    Q_OBJECT
public:
    // `externalCidSource` 0 shows the root's "External Caller ID" row.
    PropertyPanel(const QString& tag, ScriptDocument& doc, const CallData& state, LineView& view,
                  int externalCidSource, QObject* parent = nullptr);

    // Key of the action shown; "" until the first redraw.
    QString ShownActionKey;
    // " Action Properties - " + the caption of the shown action's type.
    QString ActionPropertyLabel;
    QList<PropertyRow> rows;

    // Rebuilds the rows for the node with this key, marks that node and stores the defaults the
    // panel shows for empty settings.
    void RedrawNodeInfo(const QString& key);
    // Index of the first action whose key is ShownActionKey, 0 when there is none.
    int shownIndex() const;

    // The end of an in-place edit of row `row`: checks the text by the row's rule and stores it in
    // the shown action. A refusal is told in a message box and returns false (nothing stored);
    // `text` may come back replaced by what the row is to show.
    bool AfterLabelEdit(int row, QString& text);

signals:
    // The rows were rebuilt (an in-place edit changes one value and rebuilds nothing).
    void changed();

private:
    // The message a typed text is refused with by the rule; "" when it passes.
    QString refusalOf(const EditRule& rule, const QString& text) const;

    QString m_tag;
    ScriptDocument& m_doc;
    const CallData& m_state;
    LineView& m_view;
    int m_externalCidSource;
};

// The property rows of an action, as the panel shows them (tracing rows aside).
QList<PropertyRow> PropertyRowsOf(const ScriptAction& action, int externalCidSource);

} // namespace calvora
