// Statable.h - what every node and entry can say about itself.
#ifndef _STATABLE_H
#define _STATABLE_H

#include <StorageDefs.h>

#include <sys/stat.h>
#include <time.h>

struct node_ref;
class BVolume;

class BStatable {
public:
	virtual ~BStatable();

	// The stat of the node itself; a symbolic link is not followed.
	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;
	status_t GetOwner(uid_t* owner) const;
	status_t GetGroup(gid_t* group) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	// Linux keeps no creation time in stat; the change time stands in.
	status_t GetCreationTime(time_t* ctime) const;
	status_t GetAccessTime(time_t* atime) const;
	status_t GetVolume(BVolume* volume) const;
};

#endif // _STATABLE_H
