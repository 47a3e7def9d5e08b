/*
 * Keeps an entry as a shared DirHandle plus a leaf name, and looks up, moves and removes nodes
 * through that pair. The SetTo forms split or resolve what they are given and end in SetToChild,
 * which takes a reference to the folder and stores the name. The leaf need not exist: Exists and
 * GetStat are what ask about the node. Rename and MoveTo work out a destination pair and leave the
 * rest to MoveInto. After a failed SetTo the entry holds no folder, only the error.
 */
#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include "storage/DirHandle.h"
#include "storage/PathLimits.h"
#include "storage/PathSplit.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <string>

using be::storage::DirHandle;

namespace {

// The root folder is the one entry without a folder of its own; it is kept
// as "." in the root, which is also the name in its ref.
const char kRootName[] = ".";

status_t move_entry(DirHandle* from, const char* name, DirHandle* to,
	const char* newName, bool clobber)
{
	if (renameat2(from->Fd(), name, to->Fd(), newName, clobber ? 0 : RENAME_NOREPLACE) == 0)
		return B_OK;
	// EINVAL also comes from moving a folder into itself; the plain renameat below then reports it
	// again.
	if (errno != EINVAL || clobber)
		return errno_to_status(errno);
	// A file system without RENAME_NOREPLACE: the check and the rename are
	// then two steps, and a racing creation in between could be replaced.
	struct stat st;
	if (fstatat(to->Fd(), newName, &st, AT_SYMLINK_NOFOLLOW) == 0)
		return B_FILE_EXISTS;
	if (renameat(from->Fd(), name, to->Fd(), newName) != 0)
		return errno_to_status(errno);
	return B_OK;
}

} // namespace

BEntry::BEntry()
	: fDirectory(NULL), fKindHint(0), fCStatus(B_NO_INIT)
{
	fName[0] = '\0';
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse)
	: BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
	: BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse)
	: BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& entry)
	: BEntry()
{
	*this = entry;
}

BEntry::~BEntry()
{
	Unset();
}

BEntry& BEntry::operator=(const BEntry& item)
{
	if (this == &item)
		return *this;
	// Both entries then share one DirHandle and nothing is opened. An entry that failed to set
	// copies too, with its error and an empty name.
	if (item.fDirectory != NULL)
		item.fDirectory->Acquire();
	Unset();
	fDirectory = item.fDirectory;
	strcpy(fName, item.fName);
	fKindHint = item.fKindHint;
	fCStatus = item.fCStatus;
	return *this;
}

void BEntry::Unset()
{
	if (fDirectory != NULL)
		fDirectory->Release();
	fDirectory = NULL;
	fName[0] = '\0';
	fKindHint = 0;
	fCStatus = B_NO_INIT;
}

void BEntry::AdoptFolder(DirHandle* folder)
{
	// Acquire comes first because folder may be fDirectory already, as when Rename stays in the
	// same folder: a count of 1 goes to 2 and back, where the other order would reach 0 and delete
	// the handle.
	folder->Acquire();
	if (fDirectory != NULL)
		fDirectory->Release();
	fDirectory = folder;
}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

status_t BEntry::SetToChild(DirHandle* folder, const char* name, bool traverse)
{
	// strcpy below has no bound, so an overlong name has to be stopped here.
	status_t status = be::storage::check_name_length(name);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	AdoptFolder(folder);
	strcpy(fName, name);
	fKindHint = 0;
	fCStatus = B_OK;
	if (traverse)
		fCStatus = Traverse();
	if (fCStatus != B_OK) {
		// Unset puts fCStatus back to B_NO_INIT, so the error is carried across it.
		status_t error = fCStatus;
		Unset();
		fCStatus = error;
	}
	return fCStatus;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	if (path == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	be::storage::SplitPath split;
	status_t status = be::storage::split_path(path, &split);
	if (status == B_OK && split.needsResolving) {
		// "." or ".." at the end: the folder it names, then its own entry.
		DirHandle* folder;
		status = DirHandle::Open(path, &folder);
		if (status == B_OK) {
			// Both are read before Release, which may delete the folder. For "/a/b/.." the folder
			// opened is "/a", and the second SetTo makes the entry "a" in "/".
			std::string resolved = folder->Path();
			bool root = folder->IsRoot();
			if (root)
				status = SetToChild(folder, kRootName, false);
			folder->Release();
			if (root)
				return status;
			return SetTo(resolved.c_str(), false);
		}
	}
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	DirHandle* folder;
	status = DirHandle::Open(split.folder.c_str(), &folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// The folder opens without search permission, but nothing in it can be
	// looked up then.
	if (faccessat(folder->Fd(), ".", X_OK, AT_EACCESS) != 0 && errno == EACCES) {
		folder->Release();
		Unset();
		return fCStatus = B_PERMISSION_DENIED;
	}
	status = SetToChild(folder, split.leaf.c_str(), traverse);
	// SetToChild has taken a reference of its own if it needs one, so the one from Open is given
	// back either way.
	folder->Release();
	return status;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == NULL || ref->name == NULL || strchr(ref->name, '/') != NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	DirHandle* folder;
	status_t status = DirHandle::OpenFolder(ref->device, ref->directory, &folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	if (strcmp(ref->name, ".") == 0 || strcmp(ref->name, "..") == 0) {
		// A ref to the root has the name ".", which gives "/." here; SetTo turns that back into
		// the root entry.
		std::string path = folder->ChildPath(ref->name);
		folder->Release();
		return SetTo(path.c_str(), traverse);
	}
	status = SetToChild(folder, ref->name, traverse);
	folder->Release();
	return status;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	if (dir == NULL || dir->fFolder == NULL || path == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	if (path[0] == '/')
		return SetTo(path, traverse);
	// A plain name can use the handle dir already has, with no path built and no folder opened.
	if (strchr(path, '/') == NULL && strcmp(path, ".") != 0 && strcmp(path, "..") != 0
		&& path[0] != '\0')
		return SetToChild(dir->fFolder, path, traverse);
	std::string full = dir->fFolder->ChildPath(path);
	return SetTo(full.c_str(), traverse);
}

status_t BEntry::Traverse()
{
	for (int hops = 0; hops < B_MAX_SYMLINKS; hops++) {
		char target[PATH_MAX];
		ssize_t length = readlinkat(fDirectory->Fd(), fName, target, sizeof(target) - 1);
		// EINVAL means that fName is not a link, ENOENT that nothing is there. Both end the chase,
		// so a dangling link leaves the entry at its missing target.
		if (length < 0)
			return errno == EINVAL || errno == ENOENT ? B_OK : errno_to_status(errno);
		target[length] = '\0';
		// A relative target counts from the folder that holds the link: "../x" in "/a/b" becomes
		// "/a/b/../x".
		std::string next = target[0] == '/' ? std::string(target)
			: fDirectory->ChildPath(target);
		// Built without traverse, so that each round follows one link and hops counts them.
		BEntry resolved(next.c_str());
		if (resolved.InitCheck() != B_OK)
			return resolved.InitCheck();
		// resolved drops its reference at the end of the round; the one taken here outlasts it.
		AdoptFolder(resolved.fDirectory);
		strcpy(fName, resolved.fName);
		fKindHint = 0;
	}
	// Reached when every round found another link, as with a link that points to itself.
	return B_LINK_LIMIT;
}

bool BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (st == NULL)
		return B_BAD_VALUE;
	if (fstatat(fDirectory->Fd(), fName, st, AT_SYMLINK_NOFOLLOW) != 0)
		return errno_to_status(errno);
	return B_OK;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (ref == NULL)
		return B_BAD_VALUE;
	ref->device = fDirectory->Device();
	ref->directory = fDirectory->Inode();
	return ref->set_name(fName);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (path == NULL)
		return B_BAD_VALUE;
	if (strcmp(fName, kRootName) == 0)
		return path->SetTo("/");
	return path->SetTo(fDirectory->ChildPath(fName).c_str());
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (entry == NULL)
		return B_BAD_VALUE;
	if (strcmp(fName, kRootName) == 0)
		return B_ENTRY_NOT_FOUND;
	std::string folder = fDirectory->Path();
	return entry->SetTo(folder.c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (dir == NULL)
		return B_BAD_VALUE;
	if (strcmp(fName, kRootName) == 0)
		return B_ENTRY_NOT_FOUND;
	std::string folder = fDirectory->Path();
	return dir->SetTo(folder.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (buffer == NULL)
		return B_BAD_VALUE;
	// No size is passed, so the caller's buffer must hold the longest name and its terminator.
	strcpy(buffer, strcmp(fName, kRootName) == 0 ? "/" : fName);
	return B_OK;
}

status_t BEntry::MoveInto(DirHandle* folder, const char* name, bool clobber)
{
	status_t status = be::storage::check_name_length(name);
	if (status != B_OK)
		return status;
	if (strcmp(fName, kRootName) == 0)
		return B_NOT_ALLOWED;
	// The entry changes only after the rename has succeeded; on failure it still names the old
	// place. fKindHint can stay, as the node is the same one.
	status = move_entry(fDirectory, fName, folder, name, clobber);
	if (status != B_OK)
		return status;
	AdoptFolder(folder);
	// name may be fName itself (a move that keeps the name).
	memmove(fName, name, strlen(name) + 1);
	return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	if (strchr(path, '/') == NULL && strcmp(path, ".") != 0 && strcmp(path, "..") != 0)
		return MoveInto(fDirectory, path, clobber);
	// A relative path counts from the entry's own folder, not from the working folder.
	std::string target = path[0] == '/' ? std::string(path) : fDirectory->ChildPath(path);
	BEntry destination(target.c_str());
	if (destination.InitCheck() != B_OK)
		return destination.InitCheck();
	return MoveInto(destination.fDirectory, destination.fName, clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Without a path the entry keeps its name in the new folder, so MoveInto gets fName itself as
	// the name.
	if (path == NULL)
		return MoveInto(dir->fFolder, fName, clobber);
	BEntry destination(dir, path);
	if (destination.InitCheck() != B_OK)
		return destination.InitCheck();
	return MoveInto(destination.fDirectory, destination.fName, clobber);
}

status_t BEntry::Remove()
{
	if (fCStatus != B_OK)
		return fCStatus;
	fKindHint = 0;
	if (unlinkat(fDirectory->Fd(), fName, 0) == 0)
		return B_OK;
	// These are the errors unlink gives for a folder, so only they lead to a second try with
	// AT_REMOVEDIR, which in turn takes only an empty folder.
	if (errno != EISDIR && errno != EPERM)
		return errno_to_status(errno);
	int unlinkError = errno;
	if (unlinkat(fDirectory->Fd(), fName, AT_REMOVEDIR) == 0)
		return B_OK;
	// EPERM from unlink is also what a plain file in a sticky folder gives.
	return errno == ENOTDIR ? errno_to_status(unlinkError) : errno_to_status(errno);
}

bool BEntry::operator==(const BEntry& item) const
{
	// Two entries that are not set are equal whatever their errors, and neither equals one that is
	// set.
	if (fCStatus != B_OK || item.fCStatus != B_OK)
		return fCStatus != B_OK && item.fCStatus != B_OK;
	// Compares places, not nodes: two hard links to one file differ, while one folder reached by
	// two paths still matches.
	return fDirectory->Device() == item.fDirectory->Device()
		&& fDirectory->Inode() == item.fDirectory->Inode()
		&& strcmp(fName, item.fName) == 0;
}

bool BEntry::operator!=(const BEntry& item) const
{
	return !(*this == item);
}
