/*
 * Gives the Windows-form file system its two public faces: methods that forward to the private
 * implementation object, and free functions that forward to whichever instance is current. A free
 * call goes through ProgramFileSystem(), then the method of the same name, then the
 * implementation, where paths, caches and errors are handled. What is decided here is small: which
 * instance is current, when held folder handles are closed, and which kept read failure answers an
 * index. The scope objects depend on lifetime: the file system they point to must outlive them,
 * and nested installations must end in reverse order.
 */
#include "platform/file_system_impl.h"

#include "platform/registry_store.h"

namespace quenby {

// --- The object and the program's instance ---------------------------------------------------

FileSystem::FileSystem()
    : m_impl(std::make_unique<Impl>())
{
}

// The handles are closed while the implementation still exists; the m_impl member is destroyed
// only after this body has run. The destructor is defined here because deleting through the
// unique_ptr needs the complete Impl type, which the header only declares.
FileSystem::~FileSystem() { m_impl->CloseFolderHandles(); }

// Hands out the live switch, not a copy, so arming it affects this object's later operations. The
// reference is valid only as long as the file system.
FaultSwitch& FileSystem::Faults() { return m_impl->m_faults; }
// Returns a copy, so the caller's record stays put when a later call fails and overwrites the
// stored one.
FsErrorInfo FileSystem::LastError() const { return m_impl->m_lastError; }
void FileSystem::ResetDriveMap() { m_impl->ResetDriveMap(); }
void FileSystem::SetDriveMap(const std::string& mapText) { m_impl->SetDriveMap(mapText); }
std::optional<std::string> FileSystem::DriveFolder(char letter)
{
    return m_impl->DriveFolder(letter);
}
std::string FileSystem::ToWindowsPath(const std::string& nativePath)
{
    return m_impl->ToWindowsPath(nativePath);
}
ResolvedPath FileSystem::ResolvePath(const std::string& windowsPath)
{
    return m_impl->ResolvePath(windowsPath);
}
std::string FileSystem::NativePath(const std::string& windowsPath)
{
    return m_impl->NativePath(windowsPath);
}
bool FileSystem::FileExists(const std::string& windowsPath)
{
    return m_impl->FileExists(windowsPath);
}
bool FileSystem::FolderExists(const std::string& windowsPath)
{
    return m_impl->FolderExists(windowsPath);
}
bool FileSystem::PathExists(const std::string& windowsPath)
{
    return m_impl->PathExists(windowsPath);
}
std::vector<FindEntry> FileSystem::FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return m_impl->FindEntries(windowsFolder, mask, detail);
}
std::optional<FindEntry> FileSystem::GetEntry(const std::string& windowsPath)
{
    return m_impl->GetEntry(windowsPath);
}
std::optional<std::vector<FindEntry>> FileSystem::ListEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return m_impl->ListEntries(windowsFolder, mask, detail);
}
std::vector<std::string> FileSystem::HostFolders(const std::string& windowsFolder)
{
    return m_impl->HostFolders(windowsFolder);
}
bool FileSystem::CreateFolders(const std::string& windowsPath, const std::string& root)
{
    return m_impl->CreateFolders(windowsPath, root);
}
RenameResult FileSystem::RenameNoReplace(const std::string& fromWindows,
    const std::string& toWindows, const std::string& fromRoot, const std::string& toRoot)
{
    return m_impl->RenameNoReplace(fromWindows, toWindows, fromRoot, toRoot);
}
bool FileSystem::DeleteFileAt(const std::string& windowsPath, const std::string& root)
{
    return m_impl->DeleteFileAt(windowsPath, root);
}
bool FileSystem::SetReadOnly(const std::string& windowsPath, bool readOnly, const std::string& root)
{
    return m_impl->SetReadOnly(windowsPath, readOnly, root);
}
bool FileSystem::RemoveEmptyFolder(const std::string& windowsPath, const std::string& root)
{
    return m_impl->RemoveEmptyFolder(windowsPath, root);
}
bool FileSystem::WriteFileAtomic(
    const std::string& windowsPath, const std::string& bytes, const std::string& root)
{
    return m_impl->WriteFileAtomic(windowsPath, bytes, root);
}
CommitLeftovers FileSystem::RemoveCommitLeftovers(const std::string& hostFolder,
    const std::function<bool(std::string_view name)>& ours, int64_t minimumAge)
{
    return m_impl->RemoveCommitLeftovers(hostFolder, ours, minimumAge);
}
bool FileSystem::WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
    return m_impl->WriteHostFileAtomic(hostPath, bytes);
}
bool FileSystem::CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows,
    bool replace, const std::string& fromRoot, const std::string& toRoot)
{
    return m_impl->CopyFileAtomic(fromWindows, toWindows, replace, fromRoot, toRoot);
}
bool FileSystem::ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    return m_impl->ReadWholeFile(windowsPath, bytes);
}
FILE* FileSystem::OpenFile(const std::string& windowsPath, const char* mode)
{
    return m_impl->OpenFile(windowsPath, mode);
}
FileIdentity FileSystem::Identity(const std::string& aWindows, const std::string& bWindows)
{
    return m_impl->Identity(aWindows, bWindows);
}
std::optional<EntryIdentity> FileSystem::IdentityOf(const std::string& windowsPath)
{
    return m_impl->IdentityOf(windowsPath);
}
void FileSystem::InvalidateListingCache() { m_impl->InvalidateListingCache(); }
// Counts holds so that nested ones share the open folders: two holds take the count 0, 1, 2, the
// first release brings it to 1 and closes nothing, and the second reaches 0 and closes them all.
void FileSystem::HoldFolderHandles(bool hold)
{
    m_impl->m_handleHolds += hold ? 1 : -1;
    // A release without a matching hold would leave the count at -1, and the next hold would then
    // only reach 0 and close the handles at once. Resetting to 0 keeps later holds working.
    if (m_impl->m_handleHolds <= 0) {
        m_impl->m_handleHolds = 0;
        m_impl->CloseFolderHandles();
    }
}
// A snapshot by value: a test takes one before and one after an action and subtracts.
HostCallCounts FileSystem::HostCalls() const { return m_impl->m_hostCalls; }
uint64_t FileSystem::ReadFailures() const { return m_impl->m_readFailureCount; }
// Failures are numbered from 0 in the order they were counted, while the store is a ring holding
// only the latest ones. An index not reached yet gives an empty record, which also keeps the
// lookup below away from an empty store.
ReadFailure FileSystem::ReadFailureAt(uint64_t index) const
{
    const auto& kept = m_impl->m_readFailures;
    const uint64_t count = m_impl->m_readFailureCount;
    if (index >= count)
        return {};
    // One that is no longer kept gives way to the oldest that is.
    const uint64_t oldest = count - kept.size();
    // Relies on failure n being stored in slot n modulo the capacity. With a capacity of 4, say,
    // and 10 failures counted, the oldest kept is 6: index 7 reads slot 3, while index 2 is raised
    // to 6 and reads slot 2. Before the ring is full, oldest is 0 and the slot equals the index.
    return kept[(index < oldest ? oldest : index) % Impl::kKeptReadFailures];
}
void FileSystem::NoteReadFailure(const std::string& hostPath, int error)
{
    m_impl->NoteReadFailure(hostPath, error);
}
std::optional<FileTimes> FileSystem::GetFileTimes(const std::string& windowsPath)
{
    return m_impl->GetFileTimes(windowsPath);
}
bool FileSystem::SetFileTimes(
    const std::string& windowsPath, const FileTimes& times, const std::string& root)
{
    return m_impl->SetFileTimes(windowsPath, times, root);
}
int32_t FileSystem::FileDosDateTime(const std::string& windowsPath)
{
    return m_impl->FileDosDateTime(windowsPath);
}
TempFile FileSystem::CreateTempFile(const std::string& prefix)
{
    return m_impl->CreateTempFile(prefix);
}
std::string FileSystem::TempFolder() { return m_impl->TempFolder(); }
std::string FileSystem::CurrentFolder() { return m_impl->CurrentFolder(); }
bool FileSystem::SetCurrentFolder(const std::string& windowsPath)
{
    return m_impl->SetCurrentFolder(windowsPath);
}

// Both are defined here, not in the header, because the registry member is a unique_ptr to a type
// the header only forward-declares; destroying it needs the full definition from registry_store.h.
SystemState::SystemState() = default;
SystemState::~SystemState() = default;

// A live reference into this instance, so installing another file system also switches the
// registry store, the fake clock and the list of detached children.
SystemState& FileSystem::System() { return m_impl->m_system; }

namespace {
    // Not owned; null means that the program's own instance is in use. Only ScopedFileSystem
    // changes it.
    FileSystem* g_installed = nullptr;
}

// Asked anew by each free function, so an installation takes effect from the next call. The
// program's own instance is built on the first call made with nothing installed; a test that
// installs its own beforehand does not cause it to be built.
FileSystem& ProgramFileSystem()
{
    if (g_installed)
        return *g_installed;
    static FileSystem program;
    return program;
}

// The old pointer is saved before the body overwrites it, which is what makes nesting work:
// installing A, then B, goes from null to A to B, and the destructors go back to A and then null.
ScopedFileSystem::ScopedFileSystem(FileSystem& fileSystem)
    : m_previous(g_installed)
{
    g_installed = &fileSystem;
}

ScopedFileSystem::~ScopedFileSystem() { g_installed = m_previous; }

// --- The free functions: the program's instance ---------------------------------------------

void ResetDriveMap() { ProgramFileSystem().ResetDriveMap(); }
// The map belongs to the current instance, so one set while a test's file system is installed
// leaves the program's own map alone.
void SetDriveMap(const std::string& mapText) { ProgramFileSystem().SetDriveMap(mapText); }
std::optional<std::string> DriveFolder(char letter)
{
    return ProgramFileSystem().DriveFolder(letter);
}
std::string ToWindowsPath(const std::string& nativePath)
{
    return ProgramFileSystem().ToWindowsPath(nativePath);
}
ResolvedPath ResolvePath(const std::string& windowsPath)
{
    return ProgramFileSystem().ResolvePath(windowsPath);
}
std::string NativePath(const std::string& windowsPath)
{
    return ProgramFileSystem().NativePath(windowsPath);
}
bool FileExists(const std::string& windowsPath)
{
    return ProgramFileSystem().FileExists(windowsPath);
}
bool FolderExists(const std::string& windowsPath)
{
    return ProgramFileSystem().FolderExists(windowsPath);
}
bool PathExists(const std::string& windowsPath)
{
    return ProgramFileSystem().PathExists(windowsPath);
}
// detail must be passed on: the method has a default for it, so leaving it out would still compile
// and return entries without size, write time or read-only state.
std::vector<FindEntry> FindEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return ProgramFileSystem().FindEntries(windowsFolder, mask, detail);
}
std::optional<FindEntry> GetEntry(const std::string& windowsPath)
{
    return ProgramFileSystem().GetEntry(windowsPath);
}
std::optional<std::vector<FindEntry>> ListEntries(
    const std::string& windowsFolder, const std::string& mask, EntryDetail detail)
{
    return ProgramFileSystem().ListEntries(windowsFolder, mask, detail);
}
std::vector<std::string> HostFolders(const std::string& windowsFolder)
{
    return ProgramFileSystem().HostFolders(windowsFolder);
}
// root must be passed on here and in the other changing functions. The method's default is an
// empty root, so a dropped argument would compile and quietly widen the limit to the drive's whole
// folder.
bool CreateFolders(const std::string& windowsPath, const std::string& root)
{
    return ProgramFileSystem().CreateFolders(windowsPath, root);
}
// Both paths come first, then both roots in the same order. All four are strings, so the compiler
// does not notice a swap.
RenameResult RenameNoReplace(const std::string& fromWindows, const std::string& toWindows,
    const std::string& fromRoot, const std::string& toRoot)
{
    return ProgramFileSystem().RenameNoReplace(fromWindows, toWindows, fromRoot, toRoot);
}
bool DeleteFileAt(const std::string& windowsPath, const std::string& root)
{
    return ProgramFileSystem().DeleteFileAt(windowsPath, root);
}
bool SetReadOnly(const std::string& windowsPath, bool readOnly, const std::string& root)
{
    return ProgramFileSystem().SetReadOnly(windowsPath, readOnly, root);
}
bool RemoveEmptyFolder(const std::string& windowsPath, const std::string& root)
{
    return ProgramFileSystem().RemoveEmptyFolder(windowsPath, root);
}
bool WriteFileAtomic(
    const std::string& windowsPath, const std::string& bytes, const std::string& root)
{
    return ProgramFileSystem().WriteFileAtomic(windowsPath, bytes, root);
}
bool WriteHostFileAtomic(const std::string& hostPath, const std::string& bytes)
{
    return ProgramFileSystem().WriteHostFileAtomic(hostPath, bytes);
}
CommitLeftovers RemoveCommitLeftovers(const std::string& hostFolder,
    const std::function<bool(std::string_view name)>& ours, int64_t minimumAge)
{
    return ProgramFileSystem().RemoveCommitLeftovers(hostFolder, ours, minimumAge);
}
bool CopyFileAtomic(const std::string& fromWindows, const std::string& toWindows, bool replace,
    const std::string& fromRoot, const std::string& toRoot)
{
    return ProgramFileSystem().CopyFileAtomic(fromWindows, toWindows, replace, fromRoot, toRoot);
}
bool ReadWholeFile(const std::string& windowsPath, std::string& bytes)
{
    return ProgramFileSystem().ReadWholeFile(windowsPath, bytes);
}
FILE* OpenFile(const std::string& windowsPath, const char* mode)
{
    return ProgramFileSystem().OpenFile(windowsPath, mode);
}
FileIdentity Identity(const std::string& aWindows, const std::string& bWindows)
{
    return ProgramFileSystem().Identity(aWindows, bWindows);
}
// Unknown becomes false, so false does not prove that there are two separate files; a caller to
// whom that matters should ask Identity.
bool SameFile(const std::string& aWindows, const std::string& bWindows)
{
    return Identity(aWindows, bWindows) == FileIdentity::Same;
}
std::optional<EntryIdentity> IdentityOf(const std::string& windowsPath)
{
    return ProgramFileSystem().IdentityOf(windowsPath);
}
// Reads the current instance's record, so ask before a ScopedFileSystem ends or another call
// fails.
int LastErrorCode() { return ProgramFileSystem().LastError().code; }
FsErrorInfo LastFsError() { return ProgramFileSystem().LastError(); }
void InvalidateListingCache() { ProgramFileSystem().InvalidateListingCache(); }
HostCallCounts HostCalls() { return ProgramFileSystem().HostCalls(); }

// Remembers the instance instead of looking it up again at the end, so the release reaches the
// same counter as the hold even if another file system was installed meanwhile.
ScopedFolderHandles::ScopedFolderHandles()
    : m_fileSystem(&ProgramFileSystem())
{
    m_fileSystem->HoldFolderHandles(true);
}
ScopedFolderHandles::~ScopedFolderHandles() { m_fileSystem->HoldFolderHandles(false); }

// m_start is read through m_fileSystem, so that member must stay declared first: members are
// initialised in order of declaration.
ReadFailureWatch::ReadFailureWatch()
    : m_fileSystem(&ProgramFileSystem())
    , m_start(m_fileSystem->ReadFailures())
{
}
// Compares counts, so any read failure noted on that instance since the start is seen, whichever
// call met it.
bool ReadFailureWatch::Failed() const { return m_fileSystem->ReadFailures() > m_start; }
// The count at the start is also the index of the next failure: with 3 counted at the start and 5
// now, index 3 is the first new one. If so many followed that it is no longer kept, the oldest
// kept one is returned instead.
ReadFailure ReadFailureWatch::First() const
{
    return Failed() ? m_fileSystem->ReadFailureAt(m_start) : ReadFailure {};
}
// Counted on the current instance; a watch made while another one was installed does not see it.
void NoteReadFailure(const std::string& hostPath, int error)
{
    ProgramFileSystem().NoteReadFailure(hostPath, error);
}
std::optional<FileTimes> GetFileTimes(const std::string& windowsPath)
{
    return ProgramFileSystem().GetFileTimes(windowsPath);
}
bool SetFileTimes(const std::string& windowsPath, const FileTimes& times, const std::string& root)
{
    return ProgramFileSystem().SetFileTimes(windowsPath, times, root);
}
int32_t FileDosDateTime(const std::string& windowsPath)
{
    return ProgramFileSystem().FileDosDateTime(windowsPath);
}
// The returned path is in terms of the current instance's drive map, so use it while that instance
// is still installed.
TempFile CreateTempFile(const std::string& prefix)
{
    return ProgramFileSystem().CreateTempFile(prefix);
}
std::string TempFolder() { return ProgramFileSystem().TempFolder(); }
std::string CurrentFolder() { return ProgramFileSystem().CurrentFolder(); }
bool SetCurrentFolder(const std::string& windowsPath)
{
    return ProgramFileSystem().SetCurrentFolder(windowsPath);
}

} // namespace quenby
