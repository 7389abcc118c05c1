// Linked into the tests of the window layer.
#include "support/Environment.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

// The help window lives as long as the program: each case begins without one.
const bool registered = [] {
    calvora::test::ResetBeforeEachTest([] {
        // Its own pop-ups are windows too and go with it: delete it alone, after the search.
        QWidget* help = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("HelpWindow"))
                help = w;
        delete help;
    });
    // File, Exit ends the program with QCoreApplication::exit, which holds for every event loop
    // after it (a box returns at once, unshown) until an application loop runs: each case begins
    // with none asked, as a started program does.
    calvora::test::ResetBeforeEachTest([] {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    });
    return true;
}();

} // namespace
