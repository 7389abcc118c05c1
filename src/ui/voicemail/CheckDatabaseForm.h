#pragma once
// "Checking Database System, please Wait": the small window shown while the start-up puts the
// message store in order. The work is done by MessageStoreCheck before the window is first drawn;
// the window only shows the progress and closes itself 100 ms later.
#include "voicemail/MessageStoreCheck.h"

#include <QDialog>
#include <QImage>

namespace calvora {

class Database;
class Timer;

// The progress bar: a dark green bar painted from the left, never cleared between calls.
class ProgressPicture : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPicture(QWidget* parent = nullptr);
    void DrawProgress(int percent);
    // The bar's width in pixels after the last call.
    int barWidth() const { return m_barWidth; }
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_image;
    int m_barWidth = 0;
};

class CheckDatabaseForm : public QDialog {
    Q_OBJECT
public:
    explicit CheckDatabaseForm(QWidget* parent = nullptr);
    // Runs the maintenance with the bar following it and counts the new messages from the folders
    // it listed, then arms the timer that closes the window.
    // The marked sets are handed back in `deferred` for a worker to dispose of, and what the check
    // found in the messages folder that is not the user's own in `finding`.
    MessageStoreCheck::Outcome CheckMessageStore(Database& voiceDb, const ProgramFolders& folders,
                                                 MarkedSetDisposal& deferred, QString* finding = nullptr);

private:
    ProgressPicture* m_picture1 = nullptr;
    Timer* m_timer1 = nullptr;
};

// Shows the window modally (through the prompt service) while the store is checked and its new
// messages are counted, with the wait cursor; returns the outcome of the check (the counts are
// stored only when it is Done). The sets marked deleted go to `deferred`, for a worker to dispose
// of while the program runs; what the check found that is not the user's own to `finding`, where
// the outcome is ForeignContent.
MessageStoreCheck::Outcome ShowDatabaseCheck(Database& voiceDb, const ProgramFolders& folders,
                                             MarkedSetDisposal& deferred, QString* finding = nullptr);

} // namespace calvora
