#pragma once
// "Loading Messages": the small window the message overview shows while it builds its list. One
// second after it loads it scans the folder of every mailbox, counting the rows in its label, and
// hides itself; the overview then takes the rows.
#include "voicemail/MessageList.h"

#include <QDialog>

class QLabel;

namespace calvora {

class Database;
class Timer;

class frmLoadMessages : public QDialog {
    Q_OBJECT
public:
    frmLoadMessages(Database& voiceDb, const ProgramFolders& folders, MessageKinds kinds,
                    QWidget* parent = nullptr);

    // The scan; runs once and hides the window.
    void LoadTimer_Timer();
    bool scanned() const { return m_scanned; }
    // The messages found; none when the mailbox table could not be read.
    const std::optional<MessageListing>& listing() const { return m_listing; }

private:
    Database& m_voiceDb;
    const ProgramFolders& m_folders;
    MessageKinds m_kinds;
    QLabel* m_lblProgress;
    Timer* m_loadTimer;
    bool m_scanned = false;
    std::optional<MessageListing> m_listing;
};

// Shows the window modally through the prompt service and returns what it found. The list is
// built also when the window was not shown (a prompter with nobody at the screen), so the
// overview never waits on it.
std::optional<MessageListing> LoadMessages(Database& voiceDb, const ProgramFolders& folders,
                                           MessageKinds kinds, QWidget* parent);

} // namespace calvora
