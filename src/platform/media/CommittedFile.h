#pragma once
// A file written under a temporary name in its target's folder and renamed into place when
// complete, so the target name only ever holds a whole file. Dropping an uncommitted one deletes
// the temporary file.
#include <QString>

namespace calvora::media {

class CommittedFile {
public:
    enum class Replace { Yes, No };
    // With Replace::No, commit() fails when a file of the target's name exists by then.
    explicit CommittedFile(const QString& targetFsPath, Replace replace = Replace::Yes);
    ~CommittedFile();
    CommittedFile(const CommittedFile&) = delete;
    CommittedFile& operator=(const CommittedFile&) = delete;

    const QString& target() const { return m_target; }
    // Where the writer puts the bytes until commit().
    const QString& tempPath() const { return m_temp; }
    // Syncs the temporary file, renames it over the target and syncs the folder.
    bool commit(QString* error = nullptr);
    void discard();

private:
    QString m_target;
    QString m_temp;
    Replace m_replace;
    bool m_done = false;
};

} // namespace calvora::media
