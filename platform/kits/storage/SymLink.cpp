/*
 * Reads a symbolic link's target through the node's descriptor and turns it into a path.
 * IsAbsolute() and the string form of MakeLinkedPath() both build on ReadLink(); the BDirectory
 * form first finds the folder's path, then calls the string form.
 */
#include <SymLink.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

BSymLink::BSymLink()
{
}

BSymLink::BSymLink(const entry_ref* ref)
	: BNode(ref)
{
}

BSymLink::BSymLink(const BEntry* entry)
	: BNode(entry)
{
}

BSymLink::BSymLink(const char* path)
	: BNode(path)
{
}

BSymLink::BSymLink(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BSymLink::~BSymLink()
{
}

status_t BSymLink::SetTo(const BDirectory* dir, const char* path)
{
	BEntry entry(dir, path);
	return BNode::SetTo(&entry);
}

ssize_t BSymLink::ReadLink(char* buffer, size_t size)
{
	status_t status = EnsureOpen();
	if (status != B_OK)
		return status;
	if (buffer == NULL || size == 0)
		return B_BAD_VALUE;
	// The empty name means fFd itself. readlinkat() adds no null, so one byte is held back: a
	// 10-byte target with size 8 yields 7 bytes and returns 7.
	ssize_t length = readlinkat(fFd, "", buffer, size - 1);
	// Linux reports a descriptor that is no link as ENOENT here.
	if (length < 0)
		return errno == ENOENT || errno == EINVAL ? B_BAD_VALUE : errno_to_status(errno);
	buffer[length] = '\0';
	return length;
}

bool BSymLink::IsAbsolute()
{
	char target[B_PATH_NAME_LENGTH];
	// The length test comes first because target is unset after a failure.
	return ReadLink(target, sizeof(target)) > 0 && target[0] == '/';
}

ssize_t BSymLink::MakeLinkedPath(const char* dirPath, BPath* path)
{
	if (dirPath == NULL || path == NULL)
		return B_BAD_VALUE;
	char target[B_PATH_NAME_LENGTH];
	ssize_t length = ReadLink(target, sizeof(target));
	if (length < 0)
		return length;
	status_t status = target[0] == '/' ? path->SetTo(target)
		: path->SetTo(dirPath, target, true);
	// The length returned is the finished path's, not the target's.
	return status == B_OK ? ssize_t(strlen(path->Path())) : status;
}

ssize_t BSymLink::MakeLinkedPath(const BDirectory* dir, BPath* path)
{
	if (dir == NULL || path == NULL)
		return B_BAD_VALUE;
	BEntry entry;
	status_t status = dir->GetEntry(&entry);
	BPath folder;
	if (status == B_OK)
		status = entry.GetPath(&folder);
	return status == B_OK ? MakeLinkedPath(folder.Path(), path) : status;
}
