/*
 * Holds the parts of one script line that have no widgets, and builds the Insert menu list for an
 * edition. ScriptLine owns the tag, document, call state, view and interpreter by value, plus an
 * attached line control. The interpreter is built over the document, state and view members, which
 * works because those are declared, and so constructed, before it. Constructing a line empties the
 * program-wide action clipboard.
 */
#include "runtime/ScriptLine.h"

#include "script/ActionClipboard.h"
#include "script/ActionCodes.h"

namespace calvora {

QList<InsertMenuItem> InsertMenuItems(const Edition& edition) {
    using namespace ActionCode;
    struct Item {
        int16_t type;
        const char* caption;
    };
    // The array order is the order of the menu.
    static const Item kItems[] = {
        {PlayGreeting, "Play Greeting"},
        {RecordGreeting, "Record Greeting"},
        {Get1Digit, "Get 1 Digit"},
        {GetDigits, "Get Digits"},
        {PlayDigits, "Play Digits"},
        {SetVariableValue, "Set Variable Value"},
        {ChangeVariableValue, "Change Variable Value"},
        {VariableSelect, "Variable Value Select"},
        {LeaveMessage, "Leave a Message"},
        {AskCheckMailbox, "Ask & Check Mailbox Number"},
        {AskCheckPassword, "Ask & Check Password"},
        {ProcessMailbox, "Process Mailbox"},
        {Label, "Label"},
        {GoToLabel, "Go To Label"},
        {SupervisedTransfer, "Supervised Transfer"},
        {DialNumber, "Dial Number"},
        {ModemTransfer, "Modem Transfer"},
        {Delay, "Delay"},
        {DateTimeSelect, "Date/Time Select"},
        {TimeStamp, "TimeStamp"},
        {ReceiveFax, "Receive Fax"},
        {SqlQuery, "SQL Query"},
        {RecognizeSpeech, "Recognize Speech"},
    };
    QList<InsertMenuItem> items;
    for (const Item& item : kItems) {
        // Supervised Transfer is left out on voice-fax-modem editions, Modem Transfer on Dialogic
        // ones, and Receive Fax when fax is not enabled.
        if (item.type == SupervisedTransfer && edition.isVoiceFaxModem())
            continue;
        if (item.type == ModemTransfer && edition.isDialogic())
            continue;
        if (item.type == ReceiveFax && !edition.FaxEnabled)
            continue;
        // For a type code of 5 the key is "insert 5"; the caption is converted from Latin-1.
        items.append({item.type, QString::fromLatin1(item.caption),
                      QStringLiteral("insert ") + QString::number(item.type)});
    }
    return items;
}

// Members are initialised in declaration order, so m_document, m_state and m_view exist before
// m_interpreter takes them.
ScriptLine::ScriptLine(int number, const LineContext& context, QObject* parent)
    : QObject(parent), m_tag(QStringLiteral("Index ") + QString::number(number)), m_document(context),
      m_interpreter(m_document, m_state, m_view) {
    m_interpreter.setTag(m_tag);
    // The clipboard is shared by every line, so opening a line drops any block copied from another
    // one.
    ClearActionClipboard();
    m_insertMenu = InsertMenuItems(context.edition);
}

ScriptLine::~ScriptLine() {
    // The interpreter is detached from the line control it points to, because that control is
    // destroyed first as the last-declared member.
    m_interpreter.setLine(nullptr);
}

void ScriptLine::attachLine(std::unique_ptr<LineServices> line) {
    // The pointer is taken before the move, which keeps the same object; a control attached
    // earlier is freed only by the assignment below, after the interpreter already points at the
    // new one.
    m_interpreter.setLine(line.get());
    m_line = std::move(line);
}

} // namespace calvora
