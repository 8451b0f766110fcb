#pragma once
// The registry's files on the host: reading one whole, knowing whether it changed since, and the
// lock that makes a read-modify-write of the store's file one step between processes. Every host
// call here answers to the file system's fault switch.

#include "platform/registry_text.h"

#include <memory>
#include <string>

namespace quenby {

// The store's file is a symbolic link that leads to no file the store can be kept in. FilePath is
// the store's own path; Target is where the chain of links ends (where it was given up, for a
// loop).
class RegistryLinkError : public RegistryReadError {
public:
    enum class Problem { Dangling, Loop, NotFile };
    RegistryLinkError(Problem problem, const std::string& storePath, std::string target);
    Problem Kind() const { return m_problem; }
    const std::string& Target() const { return m_target; }

private:
    Problem m_problem;
    std::string m_target;
};

// The file a store's path stands for: the path itself when it is no symbolic link or names
// nothing yet, else the end of its chain of links (a relative link is read from the folder that
// holds it). Users keep the settings file linked into a folder of their own: the store is read,
// locked and saved there, and the link stays. Throws RegistryLinkError when the chain ends at
// nothing, goes round, or ends at something that is not a regular file, and RegistryReadError
// when a link cannot be looked at or read.
std::string ResolveRegistryFile(const std::string& storePath);

// One version of a file as it was read: the file stays open, so its inode cannot be reused by a
// later file while the version is known, and a file replaced by another (every save renames a
// new file into place) or changed in place is never taken for this one.
class RegistryFileVersion {
public:
    RegistryFileVersion() = default;
    ~RegistryFileVersion();
    RegistryFileVersion(RegistryFileVersion&& other) noexcept;
    RegistryFileVersion& operator=(RegistryFileVersion&& other) noexcept;
    RegistryFileVersion(const RegistryFileVersion&) = delete;
    RegistryFileVersion& operator=(const RegistryFileVersion&) = delete;

    // The file's whole bytes and its version. A missing file gives false, with an empty version
    // that stands for "missing". Throws RegistryError when the file is there but cannot be read
    // (no rights, a read error, a folder in its place): such a file is never taken for empty.
    static bool Read(
        const std::string& nativePath, std::string& bytes, RegistryFileVersion& version);
    // Whether the path still names this version (or, for "missing", still names nothing; a
    // link that leads nowhere is not nothing). Throws RegistryError when the path cannot be
    // looked at.
    bool IsCurrent(const std::string& nativePath) const;
    // Takes the version the path names now (after this process saved it, under the lock).
    static RegistryFileVersion OfPath(const std::string& nativePath);

private:
    int m_fd = -1;
};

// Held across one read-modify-write of the store: another process's change either lands before
// this one's re-read or waits until its save. A lock file beside the store's file (the resolved
// one, so that every name of the file takes the same lock), removed on release so that only the
// file is left in its folder. Throws RegistryError when the lock cannot be had.
class RegistryFileLock {
public:
    explicit RegistryFileLock(const std::string& storePath);
    ~RegistryFileLock();
    RegistryFileLock(const RegistryFileLock&) = delete;
    RegistryFileLock& operator=(const RegistryFileLock&) = delete;

private:
    std::string m_path;
    int m_fd = -1;
};

// Puts the text in place through the file system's one atomic commit (a temporary file beside
// the target, flushed to disk, renamed into place). Throws RegistryError when any step fails; the
// old file is then whole, unless only the flush of the folder after the rename failed.
void CommitRegistryFile(const std::string& nativePath, const std::string& text);

// Creates the folder and its missing parents (the default store location's first save).
void MakeRegistryFolders(const std::string& folder);
std::string ParentOfHostPath(const std::string& path);

} // namespace quenby
