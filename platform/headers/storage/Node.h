// Node.h - node_ref and BNode, a node with attributes.
#ifndef _NODE_H
#define _NODE_H

#include <Statable.h>
#include <fs_attr.h>

class BEntry;
class BString;

namespace be::storage {
class DirHandle;
}
struct entry_ref;

struct node_ref {
	node_ref();
	node_ref(dev_t device, ino_t node);

	bool operator==(const node_ref& other) const;
	bool operator!=(const node_ref& other) const;
	bool operator<(const node_ref& other) const;

	dev_t device;
	ino_t node;
};

// An open node: a file, a folder or a symbolic link (which is not
// followed). A node set from an entry that a folder listing just gave
// opens the node only when it must: attributes are read through the
// folder, so that walking a folder and reading an attribute of each entry
// costs no open and close per entry. Attributes live in Linux user xattrs (see fs_attr.h); a read
// of a missing attribute gives B_ENTRY_NOT_FOUND, a volume without xattr
// support refuses writes with B_UNSUPPORTED, a symbolic link (which Linux
// keeps no user xattrs on) with B_NOT_ALLOWED.
class BNode : public BStatable {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BNode& node);
	virtual ~BNode();

	status_t InitCheck() const;
	virtual status_t GetStat(struct stat* st) const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	void Unset();

	// Advisory whole-node lock (flock); B_BUSY when another holds it.
	status_t Lock();
	status_t Unlock();
	status_t Sync();

	// B_FILE_TOO_LARGE for a value the volume cannot keep (see fs_attr.h).
	ssize_t WriteAttr(const char* name, type_code type, off_t offset,
		const void* buffer, size_t length);
	ssize_t ReadAttr(const char* name, type_code type, off_t offset,
		void* buffer, size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t RenameAttr(const char* oldName, const char* newName);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	// buffer holds B_ATTR_NAME_LENGTH bytes; the walk ends with
	// B_ENTRY_NOT_FOUND.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	// Strings are stored as B_STRING_TYPE with their terminating null.
	status_t WriteAttrString(const char* name, const BString* data);
	status_t ReadAttrString(const char* name, BString* result) const;

	// A new descriptor of the node (for the fs_*attr calls), which the
	// caller closes; a negative status when not set.
	int Dup() const;

	BNode& operator=(const BNode& node);
	bool operator==(const BNode& node) const;
	bool operator!=(const BNode& node) const;

protected:
	// Takes over an open descriptor (BFile and BDirectory open their own).
	void Adopt(int fd) const;
	// Opens a node that was set without opening it; fCStatus otherwise.
	status_t EnsureOpen() const;

	mutable int fFd;
	mutable status_t fCStatus;

private:
	status_t OpenAt(int folderFd, const char* name, uint8 kind) const;
	void ReleaseFolder() const;

	DIR* fAttrDir;
	// Set while the node is not open yet: its folder, name and kind.
	mutable be::storage::DirHandle* fFolder;
	char fLeaf[B_FILE_NAME_LENGTH];
	uint8 fLeafKind;
};

#endif // _NODE_H
