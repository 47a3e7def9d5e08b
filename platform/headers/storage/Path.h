// Path.h - BPath, an absolute path name.
#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>

class BDirectory;
class BEntry;
struct entry_ref;

// A path is normalised when asked, and whenever it needs it: a relative
// path, ".", "..", "//" or a trailing "/". Normalising resolves the folder
// part (links included), which must then exist; the leaf need not.
class BPath {
public:
	BPath();
	BPath(const BPath& path);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf = NULL, bool normalize = false);
	~BPath();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	// leaf is a relative path below path; an absolute one is refused.
	status_t SetTo(const char* path, const char* leaf = NULL, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = NULL, bool normalize = false);
	void Unset();

	// Refuses an absolute path (B_BAD_VALUE).
	status_t Append(const char* path, bool normalize = false);

	// NULL when not set.
	const char* Path() const;
	// The last component; "" for "/".
	const char* Leaf() const;
	// "/" has no parent: B_ENTRY_NOT_FOUND.
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& item) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& item) const;
	bool operator!=(const char* path) const;
	BPath& operator=(const BPath& item);
	BPath& operator=(const char* path);

private:
	status_t Take(const char* path);

	char* fName;
	status_t fCStatus;
};

#endif // _PATH_H
