/*
 * Opens folders, walks their entries and creates new nodes in them. The SetTo forms come together
 * in OpenAt, which leaves two descriptors: one for the node itself, used for reading and looking
 * up names, and a duplicate inside a DirHandle that the entries handed out can share. A walk runs
 * from GetNextEntry, GetNextRef or CountEntries through NextName to DirStream. Its place is kept
 * both in the descriptor's offset and in the buffer, so Rewind resets the two together.
 * create_directory stands apart and works on plain paths.
 */
#include <Directory.h>

#include <File.h>
#include <Path.h>
#include <SymLink.h>

#include "storage/DirHandle.h"
#include "storage/PathLimits.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using be::storage::DirHandle;

namespace be::storage {

// Where a folder walk stands: a buffer of raw getdents64 records.
//
// The first read of a walk asks for a few entries only: a hashed ext4
// folder sorts as many entries as the buffer takes on every call, so a
// whole buffer would make the first entries of a large folder wait for a
// thousand more (a third of a millisecond at 100,000 entries); a program
// that shows the first ones at once gets them sooner. Later reads fill
// the buffer, which costs as much per entry and fewer calls.
class DirStream {
public:
	// The next name (not "." or ".."), NULL at the end or on error.
	const char* Next(int fd, uint8* kind, status_t* status)
	{
		for (;;) {
			if (fPosition >= fLength) {
				size_t size = fFirstRead ? kFirstReadSize : sizeof(fBuffer);
				ssize_t length = getdents64(fd, fBuffer, size);
				if (length <= 0) {
					*status = length == 0 ? B_ENTRY_NOT_FOUND : errno_to_status(errno);
					return NULL;
				}
				fFirstRead = false;
				fLength = length;
				fPosition = 0;
			}
			const dirent64* entry = reinterpret_cast<const dirent64*>(fBuffer + fPosition);
			// Moves on before the name is tested, so that skipping "." or ".." cannot meet the
			// same record again.
			fPosition += entry->d_reclen;
			const char* name = entry->d_name;
			if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
				continue;
			*kind = entry->d_type;
			*status = B_OK;
			// The name points into fBuffer and lasts only until a later call refills it.
			return name;
		}
	}

	void Reset()
	{
		// With both at 0 the next call finds the buffer used up and reads from the descriptor.
		fPosition = fLength = 0;
		fFirstRead = true;
	}

private:
	// About a hundred entries of usual names, and room for the longest
	// record (a 255-byte name).
	static constexpr size_t kFirstReadSize = 4096;

	// Aligned because the records are read in place through a dirent64 pointer.
	alignas(dirent64) char fBuffer[32768];
	size_t fPosition = 0;
	size_t fLength = 0;
	bool fFirstRead = true;
};

} // namespace be::storage

namespace {

bool matches_flavor(mode_t mode, int32 flags)
{
	if (S_ISREG(mode))
		return (flags & B_FILE_NODE) != 0;
	if (S_ISDIR(mode))
		return (flags & B_DIRECTORY_NODE) != 0;
	if (S_ISLNK(mode))
		return (flags & B_SYMLINK_NODE) != 0;
	// Sockets, pipes and devices have no flag of their own here and match only when every bit of
	// B_ANY_NODE is set.
	return (flags & B_ANY_NODE) == B_ANY_NODE;
}

} // namespace

BDirectory::BDirectory()
	: fFolder(NULL), fStream(NULL)
{
}

BDirectory::BDirectory(const BDirectory& dir)
	: BDirectory()
{
	*this = dir;
}

BDirectory::BDirectory(const entry_ref* ref)
	: BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const node_ref* nref)
	: BDirectory()
{
	SetTo(nref);
}

BDirectory::BDirectory(const BEntry* entry)
	: BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path)
	: BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
	: BDirectory()
{
	SetTo(dir, path);
}

BDirectory::~BDirectory()
{
	Unset();
}

void BDirectory::Unset()
{
	if (fFolder != NULL)
		fFolder->Release();
	fFolder = NULL;
	delete fStream;
	fStream = NULL;
	BNode::Unset();
}

// Opens the folder anew through "." instead of sharing the descriptor, so that each object walks
// with its own offset and the copy starts at the first entry.
BDirectory& BDirectory::operator=(const BDirectory& dir)
{
	if (this == &dir)
		return *this;
	Unset();
	if (dir.fFolder != NULL)
		OpenAt(dir.fFolder->Fd(), ".");
	return *this;
}

status_t BDirectory::OpenAt(int folderFd, const char* path)
{
	// folderFd may belong to this very object: open before letting go.
	int fd = -1;
	status_t status = path == NULL ? B_BAD_VALUE : be::storage::check_path_length(path);
	if (status == B_OK && (fd = openat(folderFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0)
		status = errno_to_status(errno);
	Unset();
	if (status != B_OK)
		return fCStatus = status;
	// The node and the handle each close their own descriptor, so they need one apiece. If
	// DirHandle::Adopt fails it has already closed shared, which leaves only fd to close below.
	int shared = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	status = shared < 0 ? errno_to_status(errno) : DirHandle::Adopt(shared, &fFolder);
	if (status != B_OK) {
		close(fd);
		fFolder = NULL;
		return fCStatus = status;
	}
	Adopt(fd);
	return B_OK;
}

status_t BDirectory::SetTo(const char* path)
{
	return OpenAt(AT_FDCWD, path);
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == NULL || dir->fFolder == NULL || path == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return OpenAt(dir->fFolder->Fd(), path);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	if (entry == NULL || entry->InitCheck() != B_OK) {
		Unset();
		return fCStatus = entry == NULL ? B_BAD_VALUE : entry->InitCheck();
	}
	// openat follows a link in the last position, so an entry that is a symlink to a folder opens
	// that folder.
	return OpenAt(entry->fDirectory->Fd(), entry->fName);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	// A NULL or unusable ref shows up in the entry's InitCheck, which the call below passes on.
	BEntry entry(ref);
	return SetTo(&entry);
}

status_t BDirectory::SetTo(const node_ref* nref)
{
	if (nref == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	DirHandle* folder;
	status_t status = DirHandle::OpenFolder(nref->device, nref->node, &folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// The handle from OpenFolder is O_PATH and cannot list entries, so "." is opened through it
	// for reading. OpenAt makes a handle of its own, and this one can then go.
	status = OpenAt(folder->Fd(), ".");
	folder->Release();
	return status;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	std::string path = fFolder->Path();
	return entry->SetTo(path.c_str());
}

bool BDirectory::IsRootDirectory() const
{
	struct stat self, parent;
	if (fCStatus != B_OK || fstat(fFd, &self) != 0
		|| fstatat(fFd, "..", &parent, 0) != 0)
		return false;
	// The top of a mounted volume counts as a root too: its ".." lies on another device. In "/"
	// itself ".." is the same folder, hence the equal inodes.
	return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == NULL || entry == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	status_t status = entry->SetTo(this, path, traverse);
	// SetTo accepts a name that does not exist, so a missing one is turned into an error here.
	if (status == B_OK && !entry->Exists()) {
		entry->Unset();
		status = B_ENTRY_NOT_FOUND;
	}
	return status;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == NULL || fCStatus != B_OK)
		return false;
	// An absolute path need not lie under this folder, so it goes through the prefix test of the
	// other Contains.
	if (path[0] == '/') {
		BEntry entry(path);
		return Contains(&entry, nodeFlags);
	}
	struct stat st;
	return fstatat(fFd, path, &st, AT_SYMLINK_NOFOLLOW) == 0
		&& matches_flavor(st.st_mode, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == NULL || fCStatus != B_OK)
		return false;
	struct stat st;
	BPath path;
	if (entry->GetStat(&st) != B_OK || !matches_flavor(st.st_mode, nodeFlags)
		|| entry->GetPath(&path) != B_OK)
		return false;
	std::string folder = fFolder->Path();
	if (folder != "/")
		folder += '/';
	// The slash added above keeps neighbours apart: for "/a/b" the prefix is "/a/b/", which
	// "/a/b/c/d" has, while "/a/bc" and the folder itself do not. For the root the prefix is "/",
	// and the second test rules out "/" itself.
	return strncmp(path.Path(), folder.c_str(), folder.size()) == 0
		&& path.Path()[folder.size()] != '\0';
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (path == NULL || st == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return fstatat(fFd, path, st, AT_SYMLINK_NOFOLLOW) == 0 ? B_OK : errno_to_status(errno);
}

const char* BDirectory::NextName(uint8* kind, status_t* status)
{
	if (fCStatus != B_OK) {
		*status = fCStatus;
		return NULL;
	}
	// The buffer is large, so it is made at the first read; a directory that is opened but not
	// walked does without it.
	if (fStream == NULL)
		fStream = new be::storage::DirStream;
	return fStream->Next(fFd, kind, status);
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	uint8 kind;
	status_t status;
	const char* name = NextName(&kind, &status);
	if (name == NULL) {
		entry->Unset();
		return status;
	}
	status = entry->SetToChild(fFolder, name, traverse);
	// Set after SetToChild, which clears the hint. With traverse the entry may be the target of a
	// link, while kind describes the link.
	if (status == B_OK && !traverse)
		entry->fKindHint = kind;
	return status;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	uint8 kind;
	status_t status;
	const char* name = NextName(&kind, &status);
	if (name == NULL)
		return status;
	ref->device = fFolder->Device();
	ref->directory = fFolder->Inode();
	return ref->set_name(name);
}

status_t BDirectory::Rewind()
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (lseek(fFd, 0, SEEK_SET) < 0)
		return errno_to_status(errno);
	// Names still in the buffer from the old position would otherwise come out ahead of the first
	// entry.
	if (fStream != NULL)
		fStream->Reset();
	return B_OK;
}

int32 BDirectory::CountEntries()
{
	if (Rewind() != B_OK)
		return fCStatus != B_OK ? fCStatus : B_ERROR;
	int32 count = 0;
	uint8 kind;
	status_t status;
	while (NextName(&kind, &status) != NULL)
		count++;
	// The next read starts at the first entry, not where the caller's walk stood before the count.
	Rewind();
	// Running out of entries is the normal end of the loop; another status means the walk broke
	// off, and the partial count is dropped.
	return status == B_ENTRY_NOT_FOUND ? count : status;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	status_t status = be::storage::check_path_length(path);
	if (status != B_OK)
		return status;
	if (mkdirat(fFd, path, 0777) != 0)
		return errno_to_status(errno);
	// The new folder stays on disk even if opening it into dir fails.
	return dir == NULL ? B_OK : dir->SetTo(this, path);
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	// Without failIfExists a file already there is emptied.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	BFile created;
	BFile* target = file != NULL ? file : &created;
	return target->SetTo(this, path, mode);
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
	if (path == NULL || linkToPath == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	status_t status = be::storage::check_path_length(path);
	if (status == B_OK)
		status = be::storage::check_path_length(linkToPath);
	if (status != B_OK)
		return status;
	// The link text comes first and the new name second. The text is stored as it is, so its
	// target need not exist.
	if (symlinkat(linkToPath, fFd, path) != 0)
		return errno_to_status(errno);
	return link == NULL ? B_OK : link->SetTo(this, path);
}

namespace {

// Makes each level of path that is missing, from the top down.
status_t make_missing_levels(const char* path, mode_t mode)
{
	std::string partial;
	const char* cursor = path;
	do {
		const char* slash = strchr(cursor + 1, '/');
		const char* end = slash != NULL ? slash : cursor + strlen(cursor);
		// The search starts one past cursor, which steps over the slash found last: "/a/b" gives
		// "/a", then "/a/b".
		partial.assign(path, end - path);
		cursor = end;
		// In "a//b" the second round gives "a/", the level just made. continue still runs the
		// loop's test, so a trailing slash ends the loop.
		if (partial.empty() || partial.back() == '/')
			continue;
		// EEXIST covers levels that were there before or that another process has just made.
		if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
			return errno_to_status(errno);
	} while (*cursor != '\0');
	return B_OK;
}

} // namespace

status_t create_directory(const char* path, mode_t mode)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	status_t status = be::storage::check_path_length(path);
	if (status != B_OK)
		return status;
	// Most folders asked for are there already (find_directory asks for
	// the base folders at every call): one stat then.
	struct stat st;
	if (stat(path, &st) != 0) {
		status = make_missing_levels(path, mode);
		if (status != B_OK)
			return status;
		// EEXIST was accepted above without asking what exists: a dangling link at path gets that
		// far and fails here.
		if (stat(path, &st) != 0)
			return errno_to_status(errno);
	}
	return S_ISDIR(st.st_mode) ? status_t(B_OK) : status_t(B_NOT_A_DIRECTORY);
}
