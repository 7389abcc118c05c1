// The floor of a start: a Qt widgets program that shows one main window, says "started" once its
// event loop runs, and waits to be ended. bench_startup starts it beside the real program.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt"));
    window.resize(640, 480);
    window.show();
    QTimer::singleShot(0, &app, [] { std::fprintf(stderr, "Bare Qt started\n"); });
    return app.exec();
}
