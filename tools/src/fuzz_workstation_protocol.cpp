// Feeds arbitrary bytes to the workstation protocol's readers: the receive buffer in chunks of
// every size the input names, the element and list readers, the path rule and the fax job reader.
#include "base/Text.h"
#include "network/FaxJobStatement.h"
#include "network/WorkstationProtocol.h"

#include <cstddef>
#include <cstdint>

using namespace calvora;
using namespace calvora::WorkstationProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype chunk = 1 + data[0] % 64;
    ReceiveBuffer buffer;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        buffer.append(bytes.mid(at, chunk));
        while (const std::optional<QByteArray> message = buffer.take()) {
            if (!message->endsWith(Terminator))
                __builtin_trap();
            const QByteArray body = Body(*message, 10);
            Element(*message, "<FAX_NAME>", "</FAX_NAME>");
            LeadingNumber(FromCp1252(body));
            PrecededFields(body);
            FollowedFields(body);
            RelativePathParts(FromCp1252(body));
            FaxJobValues::parse(FromCp1252(body));
        }
    }
    return 0;
}
