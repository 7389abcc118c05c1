// Feeds arbitrary bytes to the script, block and answer schedule file readers.
#include "script/ScriptFile.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData wraps the fuzzer's bytes without copying, so they are valid only during this
    // call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    {
        // Each reader gets its own buffer over the same bytes, so one reader's position cannot
        // affect the next.
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        calvora::ScriptFileContent content;
        // Structure checking and writing back run only on content that decoded, e.g. an empty
        // input that fails to decode skips them.
        if (calvora::DecodeScriptFile(in, content, &error)) {
            calvora::CheckScriptStructure(content.Actions, &error);
            // Whatever was read must write back.
            calvora::EncodeScriptFile(content, &error);
        }
    }
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        calvora::ActionBlock block;
        calvora::DecodeBlockFile(in, block, &error);
    }
    {
        QBuffer in;
        in.setData(bytes);
        in.open(QIODevice::ReadOnly);
        QList<calvora::AnswerScheduleEntry> entries;
        if (calvora::DecodeSchedule(in, entries, &error))
            calvora::EncodeSchedule(entries, &error);
    }
    // Always 0: only a crash or sanitizer report marks an input as failing.
    return 0;
}
