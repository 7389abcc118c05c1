/*
 * Keeps one program-wide table of four line slots, addressed 1 to 4, and every function here reads
 * or changes that same table. TakeLineSlot hands a slot to an owner tag, LineSlots turns a slot
 * number into a pointer, and ResetLineSlots empties the whole table. LineCallback receives the
 * line messages for one slot number and records the current call handle and the outcome of a
 * supervised transfer's consultation call in that slot. TapiErrorName turns a line error code into
 * a readable name.
 */
#include "telephony/LineSlots.h"

#include "core/DebugLog.h"
#include "platform/tapi/Tapi2.h"
#include "platform/tapi/TapiConstants.h"

#include <array>

namespace calvora {

using namespace tapi;

namespace {

// The function-local static is built on first use with each LineSlot at its member defaults, and
// it lives until the program ends.
std::array<LineSlot, kLineSlotCount>& table() {
    static std::array<LineSlot, kLineSlotCount> entries;
    return entries;
}

// LINEERR_ALLOCATED (0x80000001) up to LINEERR_DIALVOICEDETECT (0x8000005C); the two codes TAPI
// leaves unnamed are empty.
constexpr const char* kLineErrors[] = {"ALLOCATED",
                                       "BADDEVICEID",
                                       "BEARERMODEUNAVAIL",
                                       "",
                                       "CALLUNAVAIL",
                                       "COMPLETIONOVERRUN",
                                       "CONFERENCEFULL",
                                       "DIALBILLING",
                                       "DIALDIALTONE",
                                       "DIALPROMPT",
                                       "DIALQUIET",
                                       "INCOMPATIBLEAPIVERSION",
                                       "INCOMPATIBLEEXTVERSION",
                                       "INIFILECORRUPT",
                                       "INUSE",
                                       "INVALADDRESS",
                                       "INVALADDRESSID",
                                       "INVALADDRESSMODE",
                                       "INVALADDRESSSTATE",
                                       "INVALAPPHANDLE",
                                       "INVALAPPNAME",
                                       "INVALBEARERMODE",
                                       "INVALCALLCOMPLMODE",
                                       "INVALCALLHANDLE",
                                       "INVALCALLPARAMS",
                                       "INVALCALLPRIVILEGE",
                                       "INVALCALLSELECT",
                                       "INVALCALLSTATE",
                                       "INVALCALLSTATELIST",
                                       "INVALCARD",
                                       "INVALCOMPLETIONID",
                                       "INVALCONFCALLHANDLE",
                                       "INVALCONSULTCALLHANDLE",
                                       "INVALCOUNTRYCODE",
                                       "INVALDEVICECLASS",
                                       "INVALDEVICEHANDLE",
                                       "INVALDIALPARAMS",
                                       "INVALDIGITLIST",
                                       "INVALDIGITMODE",
                                       "INVALDIGITS",
                                       "INVALEXTVERSION",
                                       "INVALGROUPID",
                                       "INVALLINEHANDLE",
                                       "INVALLINESTATE",
                                       "INVALLOCATION",
                                       "INVALMEDIALIST",
                                       "INVALMEDIAMODE",
                                       "INVALMESSAGEID",
                                       "",
                                       "INVALPARAM",
                                       "INVALPARKID",
                                       "INVALPARKMODE",
                                       "INVALPOINTER",
                                       "INVALPRIVSELECT",
                                       "INVALRATE",
                                       "INVALREQUESTMODE",
                                       "INVALTERMINALID",
                                       "INVALTERMINALMODE",
                                       "INVALTIMEOUT",
                                       "INVALTONE",
                                       "INVALTONELIST",
                                       "INVALTONEMODE",
                                       "INVALTRANSFERMODE",
                                       "LINEMAPPERFAILED",
                                       "NOCONFERENCE",
                                       "NODEVICE",
                                       "NODRIVER",
                                       "NOMEM",
                                       "NOREQUEST",
                                       "NOTOWNER",
                                       "NOTREGISTERED",
                                       "OPERATIONFAILED",
                                       "OPERATIONUNAVAIL",
                                       "RATEUNAVAIL",
                                       "RESOURCEUNAVAIL",
                                       "REQUESTOVERRUN",
                                       "STRUCTURETOOSMALL",
                                       "TARGETNOTFOUND",
                                       "TARGETSELF",
                                       "UNINITIALIZED",
                                       "USERUSERINFOTOOBIG",
                                       "REINIT",
                                       "ADDRESSBLOCKED",
                                       "BILLINGREJECTED",
                                       "INVALFEATURE",
                                       "NOMULTIPLEINSTANCE",
                                       "INVALAGENTID",
                                       "INVALAGENTGROUP",
                                       "INVALPASSWORD",
                                       "INVALAGENTSTATE",
                                       "INVALAGENTACTIVITY",
                                       "DIALVOICEDETECT"};

} // namespace

// Slot numbers start at 1, so index 1 gives element 0 and index 4 gives element 3; 0, 5 or a
// negative index gives nullptr, which callers must check.
LineSlot* LineSlots(int index) {
    return index >= 1 && index <= kLineSlotCount ? &table()[size_t(index - 1)] : nullptr;
}

// Assigning a value-initialised array puts every field back to its default and empties every
// OwnerTag, so TakeLineSlot sees all four slots as free again.
void ResetLineSlots() {
    table() = {};
}

// Scans from slot 1 upward and takes the first slot that is free or already holds this tag. If
// slot 2 holds "a" and slot 1 is free, "a" gets slot 1, so both slots now carry "a". An empty tag
// takes the first free slot but leaves it looking free.
int TakeLineSlot(const QString& ownerTag) {
    for (int i = 1; i <= kLineSlotCount; ++i) {
        LineSlot& slot = table()[size_t(i - 1)];
        if (slot.OwnerTag.isEmpty() || slot.OwnerTag == ownerTag) {
            slot.OwnerTag = ownerTag;
            return i;
        }
    }
    // Returned only when all four slots hold other tags; 0 is not a valid slot number, and
    // LineSlots(0) gives nullptr.
    return 0;
}

QString TapiErrorName(int32_t code) {
    // Line error codes have the high bit set and arrive as negative int32 values, so they are
    // compared as unsigned.
    const uint32_t c = uint32_t(code);
    // Upper-case hex with no leading zeros: -2147483576 becomes 0x80000048 and gives "
    // [80000048]".
    const QString bracket = QStringLiteral(" [") + QString::number(c, 16).toUpper() + u']';
    constexpr uint32_t first = 0x80000001;
    // Checking c >= first before subtracting keeps small codes from wrapping into a large index.
    // For 0x80000048 the index is 0x47 = 71, which is "OPERATIONFAILED". 0x80000004 gives index 3,
    // an empty entry, so it falls through to the unknown text.
    if (c >= first && c - first < std::size(kLineErrors) && *kLineErrors[c - first])
        return QStringLiteral("LINEERR_") + QLatin1String(kLineErrors[c - first]) + bracket;
    return QStringLiteral("Unknown TAPI Error!") + bracket;
}

// The message fields arrive unchanged from the slot's own line callback. hDevice carries the call
// handle for call-state messages, and dwParam1 carries the new state.
void LineCallback(int slotIndex, uint32_t hDevice, uint32_t dwMessage, uintptr_t dwInstance,
                  uintptr_t dwParam1, uintptr_t dwParam2, uintptr_t dwParam3) {
    // A slot number outside 1 to 4 drops the message before any tracing.
    LineSlot* slot = LineSlots(slotIndex);
    if (!slot)
        return;
    if (TracingOn()) {
        Trace(QStringLiteral("tapi2_") + QString::number(slotIndex), QStringLiteral("linecallback"));
        Trace(QStringLiteral("tapi2"), QStringLiteral("hDevice=%1, dwMessage=%2, dwInstance=%3, dwParam1=%4, "
                                                      "dwParam2=%5, dwParam3=%6")
                                           .arg(hDevice)
                                           .arg(dwMessage)
                                           .arg(quint64(dwInstance))
                                           .arg(quint64(dwParam1))
                                           .arg(quint64(dwParam2))
                                           .arg(quint64(dwParam3)));
    }
    // Only call-state messages change the slot; every other message is at most traced.
    if (dwMessage != LINE_CALLSTATE)
        return;
    // The check for a nonzero TransferCall keeps a zero hDevice from counting as the consultation
    // call when no transfer is in progress.
    const bool consultation = slot->TransferCall != 0 && hDevice == slot->TransferCall;
    switch (dwParam1) {
    // An incoming call becomes the slot's current call.
    case LINECALLSTATE_OFFERING:
        Trace(QStringLiteral("tapi2"), QStringLiteral("line is") + QString::number(slot->hLine));
        slot->hCall = hDevice;
        break;
    // Only the consultation call's busy state counts; a busy state on any other call changes
    // nothing. The result is stored before the drop, so it is already set when the consultation
    // call ends.
    case LINECALLSTATE_BUSY:
        if (consultation) {
            slot->TransferResult = TransferBusy;
            lineDrop(slot->TransferCall);
        }
        break;
    // A consultation call that is answered records 256 and is dropped. Any other connected call,
    // such as an outgoing one, becomes the slot's current call. TransferCall is not cleared here,
    // so later states of that same handle still count as consultation.
    case LINECALLSTATE_CONNECTED:
        if (consultation) {
            slot->TransferResult = TransferAnswered;
            lineDrop(slot->TransferCall);
        } else {
            slot->hCall = hDevice;
        }
        break;
    default:
        break;
    }
}

} // namespace calvora
