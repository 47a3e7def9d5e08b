// Entry.h - entry_ref and BEntry.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <Statable.h>

class BDirectory;
class BPath;

namespace be::storage {
class DirHandle;
}

// A reference to an entry in the file system: the volume, the inode of the
// folder holding the entry, and the entry's name. The entry need not exist.
// Two refs are equal when all three are.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;
	entry_ref& operator=(const entry_ref& other);

	dev_t device;
	ino_t directory;
	char* name;
};

// The ref of the entry at path (absolute or relative to the working
// folder); the folder must exist, the leaf need not.
status_t get_ref_for_path(const char* path, entry_ref* ref);
bool operator<(const entry_ref& a, const entry_ref& b);

// An entry (a name in a folder) that may or may not exist. It keeps its
// folder open, so it stays valid while that folder is moved about.
class BEntry : public BStatable {
public:
	BEntry();
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;

	virtual status_t GetStat(struct stat* st) const;

	// With traverse, a symbolic link at the leaf is replaced by the entry
	// it points to (through any number of links), which must exist.
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// The folder holding the entry; the root folder has none
	// (B_ENTRY_NOT_FOUND).
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	status_t GetName(char* buffer) const;

	// path: a new name, or a path relative to the entry's folder, or an
	// absolute one. Without clobber an existing entry there is never
	// replaced (B_FILE_EXISTS). The BEntry follows the entry.
	status_t Rename(const char* path, bool clobber = false);
	// Into dir under path (a name or a path relative to dir); NULL keeps
	// the name.
	status_t MoveTo(BDirectory* dir, const char* path = NULL, bool clobber = false);
	// Unlinks the entry; a folder must be empty. The BEntry stays set to
	// the now abstract entry.
	status_t Remove();

	bool operator==(const BEntry& item) const;
	bool operator!=(const BEntry& item) const;
	BEntry& operator=(const BEntry& item);

private:
	friend class BDirectory;
	friend class BNode;
	friend class BFile;

	status_t SetToChild(be::storage::DirHandle* folder, const char* name, bool traverse);
	status_t MoveInto(be::storage::DirHandle* folder, const char* name, bool clobber);
	status_t Traverse();
	void AdoptFolder(be::storage::DirHandle* folder);

	be::storage::DirHandle* fDirectory;
	char fName[B_FILE_NAME_LENGTH];
	// The kind the folder listing gave (a dirent d_type), so that opening
	// the node needs no stat first; 0 when unknown.
	uint8 fKindHint;
	status_t fCStatus;
};

#endif // _ENTRY_H
