#pragma once
// Section "fax": the fax station's options and its sender, written by the fax set-up; read when
// they are needed, so a change applies to the next transmission, reception or poll. Numbers and
// switches that readers convert differently are kept as stored, with one accessor per reading.
// The fax device is "settings"/"faxdevice" (line/FaxDevice.h).
#include "core/SettingsRecord.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace calvora {

// The most retries a job may have: the fax set-up offers no more, and a job (from a workstation,
// say) that asks for more is refused.
constexpr int32_t kMaxFaxRetries = 15;

struct FaxSettings : SettingsRecord<FaxSettings> {
    QString localId;         // "localid": station ID sent and shown to the far end
    QString outsideLine;     // "outsideline": prefix dialled for an outside line
    QString callingCard;     // "callingcard"
    QString speakerMode;     // "speakermode": "0" off, "1" on, "2" on until the fax starts
    QString speakerVolume;   // "speakervolume": "0" low, "1" medium, "2" high
    QString enableAutoPrint; // "enableautoprint": "1"/"0"
    QString defaultPrinter;  // "defaultprinter": printer of received faxes ("")
    QString name;            // "name": the sender on cover pages and headers
    QString company;         // "company"
    QString fax;             // "fax": the sender's fax number
    QString phone;           // "phone"
    QString retries;         // "retries": 0..kMaxFaxRetries, as stored
    // "printerspool": the fax printer's folder; absent: the program's default folder.
    std::optional<QString> printerSpool;
    QString onlyFaxAnswer; // "onlyfaxanswer": fax server answers calls, "1"/"0"
    QString onlyFaxRings;  // "onlyfaxrings": fax server answers after this many rings

    // Received faxes are printed only when "enableautoprint" is exactly "1"; the set-up ticks its
    // box for any other number than 0.
    bool autoPrint() const { return enableAutoPrint == QLatin1String("1"); }
    bool autoPrintTicked() const { return enableAutoPrint.toInt() != 0; }
    // The retries of new jobs: a whole number from 0 to kMaxFaxRetries, else 0 (and logged).
    int retriesInRange() const;
    // The retries the set-up shows (its box holds them to its range).
    int retriesShown() const { return retries.trimmed().toInt(); }
    // The fax server's line answers a call only when "onlyfaxanswer" is exactly "1"; the set-up
    // ticks its box for any other number than 0.
    bool answersCalls() const { return onlyFaxAnswer == QLatin1String("1"); }
};

template <> struct SettingsRows<FaxSettings> {
    using F = FaxSettings;
    static constexpr auto table = MakeSettingsTable<F>(
        "fax",
        {TextField("localid", &F::localId).byDefault(" "),
         TextField("outsideline", &F::outsideLine).byDefault(" "),
         TextField("callingcard", &F::callingCard).byDefault(" "),
         TextField("speakermode", &F::speakerMode).byDefault("0"),
         TextField("speakervolume", &F::speakerVolume).byDefault("0"),
         TextField("enableautoprint", &F::enableAutoPrint).byDefault("0"),
         TextField("defaultprinter", &F::defaultPrinter), TextField("name", &F::name).byDefault(" "),
         TextField("company", &F::company).byDefault(" "), TextField("fax", &F::fax).byDefault(" "),
         TextField("phone", &F::phone).byDefault(" "), TextField("retries", &F::retries).byDefault("0"),
         OptionalField("printerspool", &F::printerSpool),
         TextField("onlyfaxanswer", &F::onlyFaxAnswer).byDefault("1"),
         TextField("onlyfaxrings", &F::onlyFaxRings).byDefault("4")});
};

// The sender of one workstation's mailbox: "name", "company", "fax" and "phone" followed by the
// mailbox number, in section "fax". Written by the workstation's own fax set-up through the
// server; a key that was never written is absent (the server then sends its own sender).
struct FaxSenderIdentity : SettingsRecord<FaxSenderIdentity> {
    std::optional<QString> name;
    std::optional<QString> company;
    std::optional<QString> fax;
    std::optional<QString> phone;
};

template <> struct SettingsRows<FaxSenderIdentity> {
    using I = FaxSenderIdentity;
    // The instance is the mailbox number.
    static constexpr auto table =
        MakeSettingsTable<I>("fax", {OptionalField("name", &I::name), OptionalField("company", &I::company),
                                     OptionalField("fax", &I::fax), OptionalField("phone", &I::phone)});
};

} // namespace calvora
