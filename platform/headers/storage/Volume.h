// Volume.h - BVolume, a mounted file system.
#ifndef _VOLUME_H
#define _VOLUME_H

#include <StorageDefs.h>

class BDirectory;

// A volume is known by its device number (st_dev).
class BVolume {
public:
	BVolume();
	BVolume(dev_t device);
	BVolume(const BVolume& volume);
	~BVolume();

	status_t InitCheck() const;
	// B_BAD_VALUE when no mounted volume has that device number.
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const;
	status_t GetRootDirectory(BDirectory* directory) const;

	off_t Capacity() const;
	off_t FreeBytes() const;
	off_t BlockSize() const;

	// The file system's label, else the last component of its mount point;
	// "root" for the root of the tree without a label.
	status_t GetName(char* name) const;

	bool IsRemovable() const;
	bool IsReadOnly() const;
	// False for file systems kept in memory only (tmpfs, ramfs, proc ...).
	bool IsPersistent() const;
	bool IsShared() const;
	// Probed without writing: looking up an absent user xattr on the root
	// tells whether the file system keeps them. Pseudo file systems (proc,
	// sysfs, devtmpfs, cgroup ...) keep none, whatever the probe says.
	bool KnowsAttr() const;
	// File types are kept in attributes, so this follows KnowsAttr.
	bool KnowsMime() const;
	bool KnowsQuery() const;

	bool operator==(const BVolume& volume) const;
	bool operator!=(const BVolume& volume) const;
	BVolume& operator=(const BVolume& volume);

private:
	dev_t fDevice;
	status_t fCStatus;
};

#endif // _VOLUME_H
