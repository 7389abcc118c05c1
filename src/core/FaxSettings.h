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

struct FaxSettings {
    // The pseudo device that stands for "no fax device".
    static constexpr const char* kNoDevice = "Use No Tapi Device";

    QString localId = QStringLiteral(" ");     // "localid": station ID sent and shown to the far end
    QString outsideLine = QStringLiteral(" "); // "outsideline": prefix dialled for an outside line
    QString callingCard = QStringLiteral(" "); // "callingcard"
    QString speakerMode = QStringLiteral("0"); // "speakermode": "0" off, "1" on, "2" on until the fax starts
    QString speakerVolume = QStringLiteral("0");   // "speakervolume": "0" low, "1" medium, "2" high
    QString enableAutoPrint = QStringLiteral("0"); // "enableautoprint": "1"/"0"
    QString defaultPrinter;                        // "defaultprinter": printer of received faxes ("")
    QString name = QStringLiteral(" ");            // "name": the sender on cover pages and headers
    QString company = QStringLiteral(" ");         // "company"
    QString fax = QStringLiteral(" ");             // "fax": the sender's fax number
    QString phone = QStringLiteral(" ");           // "phone"
    QString retries = QStringLiteral("0");         // "retries": 0..kMaxFaxRetries, as stored
    // "printerspool": the fax printer's folder; absent: the program's default folder.
    std::optional<QString> printerSpool;
    QString onlyFaxAnswer = QStringLiteral("1"); // "onlyfaxanswer": fax server answers calls, "1"/"0"
    QString onlyFaxRings = QStringLiteral("4");  // "onlyfaxrings": fax server answers after this many rings

    static FaxSettings read();
    // Writes the named fields only; every other key stays as stored.
    void save(std::initializer_list<SavedField<FaxSettings>> fields) const;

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
        {TextField("localid", &F::localId), TextField("outsideline", &F::outsideLine),
         TextField("callingcard", &F::callingCard), TextField("speakermode", &F::speakerMode),
         TextField("speakervolume", &F::speakerVolume), TextField("enableautoprint", &F::enableAutoPrint),
         TextField("defaultprinter", &F::defaultPrinter), TextField("name", &F::name),
         TextField("company", &F::company), TextField("fax", &F::fax), TextField("phone", &F::phone),
         TextField("retries", &F::retries), OptionalField("printerspool", &F::printerSpool),
         TextField("onlyfaxanswer", &F::onlyFaxAnswer), TextField("onlyfaxrings", &F::onlyFaxRings)});
};

// The sender of one workstation's mailbox: "name", "company", "fax" and "phone" followed by the
// mailbox number, in section "fax". Written by the workstation's own fax set-up through the
// server; a key that was never written is absent (the server then sends its own sender).
struct FaxSenderIdentity {
    std::optional<QString> name;
    std::optional<QString> company;
    std::optional<QString> fax;
    std::optional<QString> phone;

    static FaxSenderIdentity read(const QString& mailbox);
    // Writes the values there are, all or none; false when they could not be kept.
    bool save(const QString& mailbox) const;
};

} // namespace calvora
