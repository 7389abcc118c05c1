#pragma once
// A script window over simulated line 1, with helpers that work it as a user does: the toolbar's
// buttons and drop-down items, the property panel's rows, and answers for the dialogs they open.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/common/FolderList.h"
#include "ui/editor/EditorCommands.h"
#include "ui/editor/PropertyPanel.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace calvora::test {

using DialogAnswer = std::function<int(QDialog&)>;

inline void press(QDialog& d, const char* button) {
    QPushButton* b = d.findChild<QPushButton*>(QString::fromLatin1(button));
    EXPECT_TRUE(b) << button;
    if (b)
        b->click();
}

inline void chooseIn(QListWidget* list, const QString& text) {
    ASSERT_TRUE(list);
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list->setCurrentItem(found.first());
}

// The option list: `text` chosen, then OK.
inline DialogAnswer chooseOption(const QString& text) {
    return [text](QDialog& d) {
        chooseIn(d.findChild<QListWidget*>("NodeOptions"), text);
        press(d, "OkButton");
        return d.result();
    };
}

// The mailbox list: the line of that mailbox, then OK.
inline DialogAnswer chooseMailbox(const QString& number) {
    return [number](QDialog& d) {
        auto* list = d.findChild<QTreeWidget*>("List");
        EXPECT_TRUE(list);
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1) == number)
                list->setCurrentItem(list->topLevelItem(i));
        press(d, "Okbutton");
        return d.result();
    };
}

// The check list: exactly the items at these positions ticked, then OK.
inline DialogAnswer tick(const QList<int>& rows) {
    return [rows](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("NodeCheckOptions");
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
        press(d, "OkButton");
        return d.result();
    };
}

// The voice file picker: the file (relative to the user prompts folder) chosen, then OK.
inline DialogAnswer pickVoiceFile(const QString& uservox, const QString& relative) {
    return [=](QDialog& d) {
        const QFileInfo file(uservox + relative);
        d.findChild<FolderList*>("directorybox")->setPath(file.absolutePath());
        chooseIn(d.findChild<QListWidget*>("filebox"), file.fileName());
        press(d, "okbutton");
        return d.result();
    };
}

// The variables dialog: the variable chosen, then OK.
inline DialogAnswer pickVariable(const QString& name) {
    return [name](QDialog& d) {
        chooseIn(d.findChild<QListWidget*>("variablelist"), name);
        press(d, "OkButton");
        return d.result();
    };
}

inline DialogAnswer cancelDialog() {
    return [](QDialog& d) {
        d.reject();
        return d.result();
    };
}

// The main window loaded as at start-up, and one script window made by File New.
class EditorTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
        exchange().reload();
        m_main = std::make_unique<MainForm>();
        m_main->MDIForm_Load();
        m_main->show();
        m_main->CMenuFileNew_Click();
        m_window = m_main->scriptWindows().last();
    }
    void TearDown() override {
        m_main.reset();
        CalvoraTest::TearDown();
    }

    ScriptDocument& doc() { return m_window->document(); }
    PropertyPanel& panel() { return m_window->panel(); }
    ScriptAction& shown() { return doc().action(panel().shownIndex()); }
    QString uservox() const { return G().folders.uservox(); }

    // The toolbar's Insert drop-down item of the type.
    void insert(int16_t type) { m_window->Toolbar1_ButtonMenuClick("insert " + QString::number(type)); }
    // A node chosen in the tree, as a click does.
    void select(const QString& key) { m_window->commands().ScriptWindow_NodeClick(key); }
    QString selected() { return doc().tree().selectedKey(); }
    int row(const QString& caption) {
        for (int i = 0; i < panel().rows.size(); ++i)
            if (panel().rows.at(i).caption == caption)
                return i;
        ADD_FAILURE() << "no row " << caption.toStdString();
        return -1;
    }
    QString value(const QString& caption) { return panel().rows.value(row(caption)).value; }
    // Double-clicks the picker row, which opens its picker.
    void pick(const QString& caption, const DialogAnswer& answer) {
        prompter().dialogs << answer;
        m_window->LV2_DblClick(row(caption));
    }
    // Types into the value row in place and ends the edit with the key (Escape drops the text);
    // the row's text afterwards.
    QString edit(const QString& caption, const QString& text, Qt::Key key = Qt::Key_Return) {
        auto* values = m_window->findChild<QListWidget*>("LV2");
        const int r = row(caption);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_window->LV2_Click(r);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : values->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        if (!editor) {
            ADD_FAILURE() << "no editor for " << caption.toStdString();
            return {};
        }
        editor->setText(text);
        QTest::keyClick(editor, key);
        QApplication::processEvents();
        return values->item(r)->text();
    }
    int useCount(const QString& name) {
        for (const ScriptVariable& v : doc().Variables)
            if (v.Name == name)
                return v.UseCount;
        return -1;
    }
    bool waitForStatus(int wanted, qint64 ms = 60'000) {
        return Clock::advanceUntil([&] { return m_window->scriptLine().line()->GetStatus() == wanted; }, ms);
    }

    std::unique_ptr<MainForm> m_main;
    ScriptWindow* m_window = nullptr;
};

} // namespace calvora::test
