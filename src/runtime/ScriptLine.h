#pragma once
// The whole of one line without its widgets: the tag "Index n" by which other windows address it,
// the script document, the interpreter with its run state and view, and the line control it is
// given. The window over it (the editor) comes later and shows `view()`.
#include "base/Edition.h"
#include "line/CallData.h"
#include "line/LineServices.h"
#include "line/LineView.h"
#include "runtime/Interpreter.h"
#include "script/ScriptDocument.h"

#include <QList>
#include <QObject>
#include <memory>

namespace calvora {

class ScriptValidator;

// One item of the Insert menu: the key "insert " + type code, and the menu text.
struct InsertMenuItem {
    int16_t actionType = 0;
    QString caption;
    QString key;
};
// The Insert menu of an edition, in the order the user sees it.
QList<InsertMenuItem> InsertMenuItems(const Edition& edition);

class ScriptLine : public QObject {
    Q_OBJECT
public:
    // Sets the line up as a new script window does: tag "Index " + number, start values, the
    // shared action clipboard emptied, and the Insert menu of the running edition.
    ScriptLine(int number, const LineContext& context, QObject* parent = nullptr);
    ~ScriptLine() override;

    const QString& Tag() const { return m_tag; }
    ScriptDocument& document() { return m_document; }
    CallData& callData() { return m_state; }
    LineView& view() { return m_view; }
    Interpreter& interpreter() { return m_interpreter; }
    // What the line control reports to.
    LineEvents& events() { return m_interpreter; }
    const QList<InsertMenuItem>& insertMenu() const { return m_insertMenu; }

    // Gives the line its line control; the control may be built over this object (its document,
    // run state and events). Replaces a control attached before.
    void attachLine(std::unique_ptr<LineServices> line);
    LineServices* line() const { return m_line.get(); }

signals:
    // The script check of a start begins with `validator` (a window follows its steps) and has
    // ended. Delivered at once, from inside the start.
    void scriptCheckStarted(ScriptValidator& validator);
    void scriptCheckEnded();

private:
    QString m_tag;
    ScriptDocument m_document;
    CallData m_state;
    LineView m_view;
    Interpreter m_interpreter;
    QList<InsertMenuItem> m_insertMenu;
    // Declared last: the line control goes before the parts it reports to.
    std::unique_ptr<LineServices> m_line;
};

} // namespace calvora
