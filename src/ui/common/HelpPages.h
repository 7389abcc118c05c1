#pragma once
#include <QString>
#include <QStringList>

namespace calvora {

// Where the pages of an edition's help are: the folder named like the help file without its
// extension ("qeltanswer.chm" -> "qeltanswer/"), which holds the edition's contents and its own
// pages, and beside it the folder "help/" of the pages every edition shares. A page of the
// edition's folder is found before a shared one of the same name.
class HelpPages {
public:
    // `helpFile` is the program folder's help file path (AppFolder + HelpFile).
    explicit HelpPages(const QString& helpFile);

    // The page a window's topic names: "" is the contents ("index.htm"); a help window type after
    // ">" ("ipsetup.htm>sidewindow") is left out, as the program has one help window.
    static QString pageOfTopic(const QString& topic);
    // The file of a page, by its plain name ("fax setup.htm"); "" when neither folder holds it.
    // A name with folders in it is taken by its last part, so a link never leaves the help.
    QString find(const QString& page) const;
    // The edition's own folder, ending in "/"; "" without a help file.
    QString folder() const { return m_folders.value(0); }
    const QString& helpFile() const { return m_helpFile; }

private:
    QString m_helpFile;
    QStringList m_folders;
};

} // namespace calvora
