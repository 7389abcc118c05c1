/*
 * Entry points for the main window's voice-mail menu. Each builds its window on the stack from the
 * context, sets its mode, runs it modally through Prompts().exec and destroys it on return.
 * SelectMailbox reads the list's Cancel and MailboxNumber after exec to give its result.
 * MailPicture draws the two envelope icons and caches them.
 */
#include "ui/voicemail/VoiceMailCommands.h"

#include "base/Prompts.h"
#include "ui/voicemail/ConvertWaveFilesForm.h"
#include "ui/voicemail/MailboxForm.h"
#include "ui/voicemail/MessageOverviewForm.h"
#include "ui/voicemail/RecorderInterfaceForm.h"
#include "ui/voicemail/SelectMailboxForm.h"
#include "ui/voicemail/SetupMessagesForm.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace calvora {

namespace {

// The wait cursor while a window loads; back to the default once it is shown.
class WaitCursor {
public:
    // The override is pushed once. m_on makes restore pop it at most once, so an explicit
    // restore() followed by the destructor leaves the cursor stack balanced.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore() {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// `mode` is one of the ShowOptions values of SelectMailboxForm, which decides the caption and what
// a double click does.
void showMailboxList(const VoiceMailContext& context, const QString& mode) {
    SelectMailboxForm list(context);
    list.ShowOptions(mode);
    Prompts().exec(list);
}

} // namespace

void mAddMailbox_Click(const VoiceMailContext& context) {
    MailboxForm editor(context);
    editor.ShowOptions(QStringLiteral("add"));
    Prompts().exec(editor);
}

void mEditMailbox_Click(const VoiceMailContext& context) {
    showMailboxList(context, QStringLiteral("edit"));
}

void mDeleteMailbox_Click(const VoiceMailContext& context) {
    showMailboxList(context, QStringLiteral("delete"));
}

void mSetupMessages_Click(const VoiceMailContext& context, const PortList& ports,
                          QString& disconnectRemoveSeconds) {
    // The wait cursor covers construction, which reads the database and settings, and is restored
    // before exec so the modal window shows the normal cursor.
    WaitCursor wait;
    SetupMessagesForm window(context, ports, disconnectRemoveSeconds);
    wait.restore();
    Prompts().exec(window);
}

void mViewMessages_Click(const VoiceMailContext& context) {
    WaitCursor wait;
    MessageOverViewform overview(context);
    wait.restore();
    Prompts().exec(overview);
}

void mOpenEditor_Click(const VoiceMailContext& context) {
    RecorderInterfaceForm editor(context);
    // Cleared so the editor starts with no file.
    editor.Filename.clear();
    editor.setWindowTitle(QStringLiteral("Greeting Editor"));
    editor.ShowEditOptions();
    Prompts().exec(editor);
}

void mConvertWaveFiles_Click(const VoiceMailContext& context) {
    ConvertWaveFilesForm window(context);
    Prompts().exec(window);
}

std::optional<QString> SelectMailbox(const VoiceMailContext& context, const QString& defaultBox) {
    SelectMailboxForm list(context);
    list.DefaultBox = defaultBox;
    list.ShowOptions(QStringLiteral("select"));
    Prompts().exec(list);
    // Cancel stays true unless Ok chose a mailbox, so closing the window any other way returns
    // nothing.
    if (list.Cancel)
        return std::nullopt;
    return list.MailboxNumber;
}

QIcon MailPicture(const QString& key) {
    // Drawn once per picture: the captions change with every message, and a new icon each time
    // would put new pixmaps into Qt's pixmap cache message after message.
    static QHash<bool, QIcon> drawn;
    // Any key other than "mail", "nomail" included, gives the plain picture, so at most two icons
    // are ever drawn.
    const bool mail = key == QStringLiteral("mail");
    if (const auto known = drawn.constFind(mail); known != drawn.cend())
        return *known;
    // An envelope: a rectangle with two flap lines meeting at its middle; the "mail" picture is
    // yellow and adds a red dot at the top right.
    QPixmap picture(32, 24);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(mail ? QColor(255, 236, 140) : QColor(235, 235, 235));
    p.drawRect(QRectF(2, 4, 27, 18));
    p.drawLine(QPointF(2, 4), QPointF(15.5, 14));
    p.drawLine(QPointF(29, 4), QPointF(15.5, 14));
    if (mail) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QPointF(27, 5), 4.5, 4.5);
    }
    p.end();
    // Stored before returning, so later calls with the same kind return the cached icon.
    return *drawn.insert(mail, QIcon(picture));
}

} // namespace calvora
