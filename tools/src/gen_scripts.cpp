// Build step: writes the shipped scripts into the build's data folder.
#include "script/ShippedScripts.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: calvora-gen-scripts DATA_FOLDER\n");
        return 2;
    }
    QString error;
    if (!calvora::WriteShippedScripts(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "calvora-gen-scripts: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
