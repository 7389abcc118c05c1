#pragma once
#include <QString>

namespace calvora {

// The folders of the program folder, in file-system form. Each takes a name inside the folder
// (file-system or stored form) and gives its path; no name gives the folder ending in "/".
class ProgramFolders {
public:
    ProgramFolders() = default;
    // `root` is the program folder; a missing final "/" is added.
    explicit ProgramFolders(QString root);

    const QString& root() const { return m_root; }
    bool isSet() const { return !m_root.isEmpty(); }
    // A file directly in the program folder ("voice.mdb", "modems.not").
    QString file(const QString& name) const;
    QString messages(const QString& name = QString()) const;
    QString sysvox(const QString& name = QString()) const;
    QString uservox(const QString& name = QString()) const;
    QString temp(const QString& name = QString()) const;
    QString scripts(const QString& name = QString()) const;
    QString logs(const QString& name = QString()) const;
    QString debug(const QString& name = QString()) const;

private:
    QString in(const char* folder, const QString& name) const;

    QString m_root;
};

} // namespace calvora
