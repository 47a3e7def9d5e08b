/*
 * Identifies a file system entry by device, directory inode and leaf name, without holding it
 * open. Each entry_ref owns a heap copy of its name, which set_name replaces and the destructor
 * frees. Equality and ordering look at device, directory and then name.
 */
#include <Entry.h>

#include <stdlib.h>
#include <string.h>

entry_ref::entry_ref()
	: device(-1), directory(-1), name(NULL)
{
}

entry_ref::entry_ref(dev_t device, ino_t directory, const char* name)
	: device(device), directory(directory), name(NULL)
{
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory), name(NULL)
{
	set_name(other.name);
}

entry_ref::~entry_ref()
{
	free(name);
}

status_t entry_ref::set_name(const char* newName)
{
	char* copy = NULL;
	if (newName != NULL) {
		// Copying before the free lets newName point into the current name, and keeps the old name
		// when memory runs out.
		copy = strdup(newName);
		if (copy == NULL)
			return B_NO_MEMORY;
	}
	free(name);
	name = copy;
	return B_OK;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	if (name == NULL || other.name == NULL)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		set_name(other.name);
	}
	return *this;
}

bool operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	// A missing name sorts before any other, and of two missing names neither is less, so sorted
	// containers stay consistent.
	if (a.name == NULL || b.name == NULL)
		return a.name == NULL && b.name != NULL;
	return strcmp(a.name, b.name) < 0;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	BEntry entry(path);
	status_t status = entry.InitCheck();
	return status == B_OK ? entry.GetRef(ref) : status;
}
