#include "network/NetworkLoginSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {

using L = NetworkLoginSettings;

const SettingsTable<L> kTable(QStringLiteral("networklogin"),
                              {SwitchField("save", &L::remember, IsOne), TextField("mailbox", &L::mailbox),
                               TextField("password", &L::password)});

} // namespace

NetworkLoginSettings NetworkLoginSettings::read() {
    return kTable.read();
}

void NetworkLoginSettings::save(std::initializer_list<Member> fields) const {
    kTable.save(*this, fields);
}

} // namespace calvora
