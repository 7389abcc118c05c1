#pragma once
// Section "simulatedlines": the lines of the simulated exchange, numbered from 1. Set by hand or by
// a test before the exchange starts; the program itself never writes it.
#include <QList>
#include <QString>

namespace calvora::tapi {

struct SimulatedLineSettings {
    QString name;              // "name<n>": "Simulated Modem <n>"
    QString number;            // "number<n>": 200 + n
    QString provider;          // "provider<n>": "unimdm.tsp"
    bool voice = true;         // "voice<n>": "yes" (any case) or "1"; default "yes"
    bool fax = true;           // "fax<n>": likewise; default "yes"
    bool speakerphone = false; // "speakerphone<n>": likewise; default "no"

    static SimulatedLineSettings read(int index);
};

struct SimulatedLinesSettings {
    QList<SimulatedLineSettings> lines; // "count" of them ("4"), at most 32; not a number: none

    static SimulatedLinesSettings read();
};

} // namespace calvora::tapi
