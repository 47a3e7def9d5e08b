// An open folder shared by the entries that live in it.
//
// A BEntry is a name in an open folder, so that walking a folder costs no
// path building and no stat per entry, and operations on the entry go
// through the *at() calls relative to the folder. The folder is opened
// O_PATH: it needs no read permission and may be shared by any number of
// entries (reference counted).
#ifndef STORAGE_DIR_HANDLE_H
#define STORAGE_DIR_HANDLE_H

#include <SupportDefs.h>

#include <atomic>
#include <string>

namespace be::storage {

class DirHandle {
public:
	// The folder at path (absolute or relative to the working folder).
	static status_t Open(const char* path, DirHandle** handle);
	// The folder (device, inode), found through the team's ref table.
	static status_t OpenFolder(dev_t device, ino_t inode, DirHandle** handle);
	// Takes over fd, an open folder.
	static status_t Adopt(int fd, DirHandle** handle);

	void Acquire() { fReferences.fetch_add(1, std::memory_order_relaxed); }
	void Release();

	int Fd() const { return fFd; }
	dev_t Device() const { return fDevice; }
	ino_t Inode() const { return fInode; }
	bool IsRoot() const { return fPath == "/"; }

	// Where the folder is now: the kernel's view of the open folder when it
	// still names it, else the path it was opened at.
	std::string Path() const;
	std::string ChildPath(const char* name) const;

	DirHandle(const DirHandle&) = delete;
	DirHandle& operator=(const DirHandle&) = delete;

private:
	DirHandle(int fd, dev_t device, ino_t inode, std::string path);
	~DirHandle();

	int fFd;
	dev_t fDevice;
	ino_t fInode;
	std::string fPath;
	std::atomic<int> fReferences;
};

// Joins a folder path and a relative path.
std::string join_path(const std::string& folder, const char* relative);

} // namespace be::storage

#endif
