// The desktop's save dialog as the running program shows it, a name typed into it without an
// extension.
#include "ui/common/QtPrompter.h"
#include "support/Environment.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace calvora;

namespace {

// Runs `step` once a modal window of type W is the active one.
template <class W> void whenShown(const std::function<void(W&)>& step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        step(*window);
    });
    timer->start();
}

void typeName(QFileDialog& dialog, const QString& name) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

const QString kFilter = QStringLiteral("VoiceMail Cover Data File(*.vcd)");

} // namespace

class QtPrompterTest : public test::EnvironmentTest {};

TEST_F(QtPrompterTest, ASaveNameTypedWithoutExtensionTakesTheDefaultOneBeforeTheReplaceQuestion) {
    QtPrompter prompter;
    const QString folder = QDir::cleanPath(home());
    whenShown<QFileDialog>([](QFileDialog& d) { typeName(d, "cd1"); });
    EXPECT_EQ(prompter.saveFile("Save Cover Data as", folder, kFilter, "vcd"), folder + "/cd1.vcd");
    whenShown<QFileDialog>([](QFileDialog& d) { typeName(d, "cd1.old"); });
    EXPECT_EQ(prompter.saveFile("Save Cover Data as", folder, kFilter, "vcd"), folder + "/cd1.old");

    // The question before replacing is about the file the name stands for.
    writeFile(folder + "/cd1.vcd", "kept");
    QString question;
    whenShown<QFileDialog>([&question](QFileDialog& d) {
        whenShown<QMessageBox>([&question](QMessageBox& box) {
            question = box.text();
            whenShown<QFileDialog>([](QFileDialog& again) { again.reject(); });
            box.button(QMessageBox::No)->click();
        });
        typeName(d, "cd1");
    });
    EXPECT_EQ(prompter.saveFile("Save Cover Data as", folder, kFilter, "vcd"), QString());
    EXPECT_TRUE(question.contains("cd1.vcd")) << question.toStdString();
    EXPECT_EQ(readFile(folder + "/cd1.vcd"), "kept");
}
