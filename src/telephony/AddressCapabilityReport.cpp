/*
 * Writes what a telephony address can do to a trace log. The group tables pair a capability number
 * with a label and flag names whose bits `sequence` assigns in list order. ShowAddressCapabilities
 * reads each capability through the supplied reader and logs its value, then reads it again for
 * each flag and logs the masked bit. Digit-monitoring modes and a few plain values follow. The
 * first refused read ends the report and returns false, so the log stops at the last capability
 * that could be read.
 */
#include "telephony/AddressCapabilityReport.h"

#include "core/DebugLog.h"

#include <initializer_list>
#include <vector>

namespace calvora {

namespace {

struct Flag {
    quint32 bit;
    const char* name;
};

// An empty flag list, as for ADDRESSID, logs only the value.
struct Group {
    int capability;
    const char* label;
    std::vector<Flag> flags;
};

// Each name gets the next higher bit from `first`: a, b, c with first 1 get 0x1, 0x2, 0x4.
// Inserting a name renumbers every later one.
std::vector<Flag> sequence(std::initializer_list<const char*> names, quint32 first = 1) {
    std::vector<Flag> flags;
    quint32 bit = first;
    for (const char* n : names) {
        flags.push_back({bit, n});
        bit <<= 1;
    }
    return flags;
}

// Shared by the called-ID and caller-ID groups, with bits 0x1 to 0x40.
const std::vector<Flag> kPartyId =
    sequence({"LINECALLPARTYID_BLOCKED", "LINECALLPARTYID_OUTOFAREA", "LINECALLPARTYID_NAME",
              "LINECALLPARTYID_ADDRESS", "LINECALLPARTYID_PARTIAL", "LINECALLPARTYID_UNKNOWN",
              "LINECALLPARTYID_UNAVAIL"});

// Twenty names take 0x1 to 0x80000. The second run starts at 0x200000, so its eleven names take
// 0x200000 to 0x80000000.
std::vector<Flag> callFeatures() {
    std::vector<Flag> f = sequence(
        {"LINECALLFEATURE_ACCEPT",         "LINECALLFEATURE_ADDTOCONF",      "LINECALLFEATURE_ANSWER",
         "LINECALLFEATURE_BLINDTRANSFER",  "LINECALLFEATURE_COMPLETECALL",   "LINECALLFEATURE_COMPLETETRANSF",
         "LINECALLFEATURE_DIAL",           "LINECALLFEATURE_DROP",           "LINECALLFEATURE_GATHERDIGITS",
         "LINECALLFEATURE_GENERATEDIGITS", "LINECALLFEATURE_GENERATETONE",   "LINECALLFEATURE_HOLD",
         "LINECALLFEATURE_MONITORDIGITS",  "LINECALLFEATURE_MONITORMEDIA",   "LINECALLFEATURE_MONITORTONES",
         "LINECALLFEATURE_PARK",           "LINECALLFEATURE_PREPAREADDCONF", "LINECALLFEATURE_REDIRECT",
         "LINECALLFEATURE_REMOVEFROMCONF", "LINECALLFEATURE_SECURECALL"});
    // Bit 0x100000 has no line of its own.
    const std::vector<Flag> high =
        sequence({"LINECALLFEATURE_SETCALLPARAMS", "LINECALLFEATURE_SETMEDIACONTROL",
                  "LINECALLFEATURE_SETTERMINAL", "LINECALLFEATURE_SETUPCONF", "LINECALLFEATURE_SETUPTRANSFER",
                  "LINECALLFEATURE_SWAPHOLD", "LINECALLFEATURE_UNHOLD", "LINECALLFEATURE_RELEASEUSERUSERINFO",
                  "LINECALLFEATURE_SETTREATMENT", "LINECALLFEATURE_SETQOS", "LINECALLFEATURE_SETCALLDATA"},
                 0x200000);
    // Appending keeps the flags in rising bit order in the log.
    f.insert(f.end(), high.begin(), high.end());
    return f;
}

// Built once on first call. The order of this list is the order of the log.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {23, "ADDRESSCAPFLAGS: ",
         sequence({"LINEADDRCAPFLAGS_FWDNUMRINGS",     "LINEADDRCAPFLAGS_PICKUPGROUPID",
                   "LINEADDRCAPFLAGS_SECURE",          "LINEADDRCAPFLAGS_BLOCKIDDEFAULT",
                   "LINEADDRCAPFLAGS_BLOCKIDOVERRIDE", "LINEADDRCAPFLAGS_DIALED",
                   "LINEADDRCAPFLAGS_ORIGOFFHOOK",     "LINEADDRCAPFLAGS_DESTOFFHOOK",
                   "LINEADDRCAPFLAGS_FWDCONSULT",      "LINEADDRCAPFLAGS_SETUPCONFNULL",
                   "LINEADDRCAPFLAGS_AUTORECONNECT",   "LINEADDRCAPFLAGS_COMPLETIONID",
                   "LINEADDRCAPFLAGS_TRANSFERHELD",    "LINEADDRCAPFLAGS_TRANSFERMAKE",
                   "LINEADDRCAPFLAGS_CONFERENCEHELD",  "LINEADDRCAPFLAGS_CONFERENCEMAKE",
                   "LINEADDRCAPFLAGS_PARTIALDIAL",     "LINEADDRCAPFLAGS_FWDSTATUSVALID",
                   "LINEADDRCAPFLAGS_FWDINTEXTADDR",   "LINEADDRCAPFLAGS_FWDBUSYNAADDR",
                   "LINEADDRCAPFLAGS_ACCEPTTOALERT",   "LINEADDRCAPFLAGS_CONFDROP",
                   "LINEADDRCAPFLAGS_PICKUPCALLWAIT",  "LINEADDRCAPFLAGS_PREDICTIVEDIALER",
                   "LINEADDRCAPFLAGS_QUEUE",           "LINEADDRCAPFLAGS_ROUTEPOINT",
                   "LINEADDRCAPFLAGS_HOLDMAKESNEW",    "LINEADDRCAPFLAGS_NOINTERNALCALLS",
                   "LINEADDRCAPFLAGS_NOEXTERNALCALLS", "LINEADDRCAPFLAGS_SETCALLINGID",
                   "LINEADDRCAPFLAGS_ACDGROUP"})},
        {29, "ADDRESSFEATURES: ",
         sequence({"LINEADDRFEATURE_FORWARD", "LINEADDRFEATURE_MAKECALL", "LINEADDRFEATURE_PICKUP",
                   "LINEADDRFEATURE_SETMEDIACONTROL", "LINEADDRFEATURE_SETTERMINAL",
                   "LINEADDRFEATURE_SETUPCONF", "LINEADDRFEATURE_UNCOMPLETECALL", "LINEADDRFEATURE_UNPARK",
                   "LINEADDRFEATURE_PICKUPHELD", "LINEADDRFEATURE_PICKUPGROUP",
                   "LINEADDRFEATURE_PICKUPDIRECT", "LINEADDRFEATURE_PICKUPWAITING",
                   "LINEADDRFEATURE_FORWARDFWD", "LINEADDRFEATURE_FORWARDDND"})},
        {33, "ADDRESSID: ", {}},
        {0, "ADDRESSTYPES: ",
         sequence({"LINEADDRESSTYPE_PHONENUMBER", "LINEADDRESSTYPE_SDP", "LINEADDRESSTYPE_EMAILNAME",
                   "LINEADDRESSTYPE_DOMAINNAME", "LINEADDRESSTYPE_IPADDRESS"})},
        {14,
         "AC_ANSWERMODES: ", sequence({"LINEANSWERMODE_NONE", "LINEANSWERMODE_DROP", "LINEANSWERMODE_HOLD"})},
        {1, "AC_BEARERMODES: ",
         sequence({"LINEBEARERMODE_VOICE", "LINEBEARERMODE_SPEECH", "LINEBEARERMODE_MULTIUSE",
                   "LINEBEARERMODE_DATA", "LINEBEARERMODE_ALTSPEECHDATA", "LINEBEARERMODE_NONCALLSIGNALING",
                   "LINEBEARERMODE_PASSTHROUGH", "LINEBEARERMODE_RESTRICTEDDATA"})},
        {40,
         "AC_CALLCOMPLETIONCONDITIONS: ", sequence({"LINECALLCOMPLCOND_BUSY", "LINECALLCOMPLCOND_NOANSWER"})},
        {41, "AC_CALLCOMPLETIONMODES: ",
         sequence({"LINECALLCOMPLMODE_CAMPON", "LINECALLCOMPLMODE_CALLBACK", "LINECALLCOMPLMODE_INTRUDE",
                   "LINECALLCOMPLMODE_MESSAGE"})},
        {19, "AC_CALLEDIDSUPPORT: ", kPartyId},
        {18, "AC_CALLERIDSUPPORT: ", kPartyId},
        {24, "AC_CALLFEATURES1: ", callFeatures()},
    };
    return g;
}

// A capability logged only as a number after its label.
struct ValueOnly {
    int capability;
    const char* label;
};

constexpr ValueOnly kValues[] = {{43, "AC_GATHERDIGITSMINTIMEOUT  "},
                                 {44, "AC_GATHERDIGITSMAXTIMEOUT  "},
                                 {2, "AC_MAXACTIVECALLS  "},
                                 {3, "AC_MAXONHOLDCALLS  "},
                                 {4, "AC_MAXONHOLDPENDINGCALLS  "}};

// Read once for its total and once for each of its three mode bits.
constexpr int kMonitorDigitSupport = 7;

} // namespace

// Each flag line comes from a fresh read rather than reusing `value`, so a refusal on any of those
// reads also ends the report.
bool ShowAddressCapabilities(const QString& tag, const AddressCapabilityReader& read) {
    for (const Group& g : groups()) {
        const auto value = read(g.capability);
        if (!value)
            return false;
        DebugLog(tag, QString::fromLatin1(g.label) + QString::number(*value));
        for (const Flag& f : g.flags) {
            const auto again = read(g.capability);
            if (!again)
                return false;
            // The masked bit is logged as a number: with value 0x6, the flag of bit 0x4 logs "4"
            // and that of bit 0x1 logs "0". For bit 0x80000000 the cast to qint32 logs
            // -2147483648.
            DebugLog(tag, QString::fromLatin1(g.label) + QString::fromLatin1(f.name) + u' ' +
                              QString::number(qint32(quint32(*again) & f.bit)));
        }
    }
    const auto digits = read(kMonitorDigitSupport);
    if (!digits)
        return false;
    DebugLog(tag, QStringLiteral("AC_MONITORDIGITSUPPORT ") + QString::number(*digits));
    // Bits 0x1, 0x2 and 0x4 select these names. Only set bits are logged, unlike the groups, where
    // every flag is logged.
    const char* const modes[] = {"MONITORDIGITSUPPORT PULSE", "MONITORDIGITSUPPORT DTMF",
                                 "MONITORDIGITSUPPORT DTMF END"};
    for (int i = 0; i < 3; ++i) {
        const auto again = read(kMonitorDigitSupport);
        if (!again)
            return false;
        if (quint32(*again) & (1u << i))
            DebugLog(tag, QString::fromLatin1(modes[i]));
    }
    // The plain values close the report, each from a single read.
    for (const ValueOnly& v : kValues) {
        const auto value = read(v.capability);
        if (!value)
            return false;
        DebugLog(tag, QString::fromLatin1(v.label) + QString::number(*value));
    }
    return true;
}

} // namespace calvora
