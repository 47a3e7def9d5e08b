// Directory.h - BDirectory, an open folder.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Entry.h>
#include <Node.h>

class BFile;
class BSymLink;

namespace be::storage {
class DirStream;
}

class BDirectory : public BNode {
public:
	BDirectory();
	BDirectory(const BDirectory& dir);
	BDirectory(const entry_ref* ref);
	BDirectory(const node_ref* nref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	virtual ~BDirectory();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const node_ref* nref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;
	// The root folder of its volume.
	bool IsRootDirectory() const;

	// path is relative to this folder, or absolute. The entry must exist.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	// Whether path (relative: below this folder; absolute: anywhere in its
	// subtree) names an existing node of one of the kinds in nodeFlags.
	// Nodes other than files, folders and links match B_ANY_NODE only.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	status_t GetStatFor(const char* path, struct stat* st) const;

	// The entries in the order the file system keeps them, without "."
	// and "..", then B_ENTRY_NOT_FOUND.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	// Rewinds, counts and rewinds again, as on BeOS.
	int32 CountEntries();

	// B_FILE_EXISTS when something is already there.
	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

	BDirectory& operator=(const BDirectory& dir);

private:
	friend class BEntry;

	status_t OpenAt(int folderFd, const char* path);
	const char* NextName(uint8* kind, status_t* status);

	be::storage::DirHandle* fFolder;
	be::storage::DirStream* fStream;
};

// Makes path and any missing folders above it; an existing folder is fine.
status_t create_directory(const char* path, mode_t mode);

#endif // _DIRECTORY_H
