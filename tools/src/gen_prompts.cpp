// Writes the shipped prompts into the build's data folder:
//   calvora-gen-prompts [--missing-only] <data folder>
#include "voicemail/SystemPrompts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // removeAll drops the flag wherever it stands, so "--missing-only out" leaves just "out" as
    // the folder.
    const bool missingOnly = args.removeAll(QStringLiteral("--missing-only")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: calvora-gen-prompts [--missing-only] <data folder>\n");
        // Exit code 2 marks bad usage, 1 a failed write.
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!calvora::WriteSystemPrompts(
            args.first(), missingOnly ? calvora::PromptWriteMode::MissingOnly : calvora::PromptWriteMode::All,
            &error)) {
        std::fprintf(stderr, "calvora-gen-prompts: %s\n", qPrintable(error));
        return 1;
    }
    // The catalogue size counts every prompt, which matches what was written only in the full
    // mode.
    if (!missingOnly)
        std::printf("%lld prompts written in %lld ms\n", qlonglong(calvora::SystemPromptCatalogue().size()),
                    qlonglong(clock.elapsed()));
    return 0;
}
