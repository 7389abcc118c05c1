// Linked into the tests of the window layer.
#include "support/Environment.h"

#include <QApplication>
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
    return true;
}();

} // namespace
