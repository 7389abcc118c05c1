/*
 * Gives one module handle for the Qt serial library beside the program, built on the first call
 * together with its entry point and failure text.
 */
#include "telephony/QtSerialLoader.h"

namespace calvora {

ProgramModule& QtSerialModule() {
    static ProgramModule module(ProgramModule::besideProgram(QStringLiteral("libcalvora-qtserial.so")),
                                CALVORA_QTSERIAL_ENTRY,
                                QStringLiteral("The serial port support could not be loaded (%1)."));
    return module;
}

} // namespace calvora
