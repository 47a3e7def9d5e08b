/*
 * Keeps a path as one malloc'ed string together with a status. The setters join folder and leaf,
 * normalize the result when asked to or when its form requires it, and hand it to Take, which
 * stores the copy. Paths that come from a BEntry, an entry_ref or a BDirectory are obtained
 * through BEntry::GetPath. A setter that fails leaves the object without a path and with the error
 * as its status, while Append works on a second object and so can fail without loss.
 */
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include "storage/PathLimits.h"
#include "storage/PathSplit.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <cerrno>
#include <string>

namespace {

bool needs_normalizing(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return true;
	// "/" alone is exempt, as its slash is the whole path.
	if (path.size() > 1 && path.back() == '/')
		return true;
	if (path.find("//") != std::string::npos)
		return true;
	size_t start = 1;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string_view component(path.data() + start, end - start);
		// Whole components are compared, so "/a/../b" matches but "/a/..b" or "/a/.b" does not.
		if (component == "." || component == "..")
			return true;
		start = end + 1;
	}
	return false;
}

// realpath() follows symbolic links and fails when the path does not exist.
status_t resolve(const char* path, std::string* resolved)
{
	char buffer[PATH_MAX];
	if (realpath(path, buffer) == NULL)
		return errno_to_status(errno);
	*resolved = buffer;
	return B_OK;
}

status_t normalize(const std::string& path, std::string* result)
{
	be::storage::SplitPath split;
	status_t status = be::storage::split_path(path.c_str(), &split);
	if (status != B_OK)
		return status;
	if (split.needsResolving)
		return resolve(path.c_str(), result);
	// Only the folder is resolved and the leaf is put back as it was, so a leaf that is a symbolic
	// link is not followed and one that does not exist is no error. The root is joined apart, or
	// "/" and "home" would give "//home".
	std::string folder;
	status = resolve(split.folder.c_str(), &folder);
	if (status != B_OK)
		return status;
	*result = folder == "/" ? "/" + split.leaf : folder + "/" + split.leaf;
	return B_OK;
}

} // namespace

BPath::BPath()
	: fName(NULL), fCStatus(B_NO_INIT)
{
}

// Delegating first sets fName to NULL, which the assignment needs because it may free the old
// string.
BPath::BPath(const BPath& path)
	: BPath()
{
	*this = path;
}

BPath::BPath(const entry_ref* ref)
	: BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry)
	: BPath()
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize)
	: BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
	: BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
	free(fName);
}

status_t BPath::InitCheck() const
{
	return fCStatus;
}

void BPath::Unset()
{
	free(fName);
	fName = NULL;
	fCStatus = B_NO_INIT;
}

status_t BPath::Take(const char* path)
{
	status_t status = be::storage::check_path_length(path);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// Copied before the old string is freed, so path may point into fName itself.
	char* copy = strdup(path);
	if (copy == NULL) {
		Unset();
		return fCStatus = B_NO_MEMORY;
	}
	free(fName);
	fName = copy;
	return fCStatus = B_OK;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalizeIt)
{
	if (path == NULL || (leaf != NULL && leaf[0] == '/')) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string full = path;
	// A slash is added only where needed: "/boot" and "home" give "/boot/home", "/" and "home"
	// give "/home". An empty path adds none, which leaves a relative path for the check below to
	// catch.
	if (leaf != NULL && leaf[0] != '\0')
		full = full.empty() || full.back() == '/' ? full + leaf : full + "/" + leaf;
	status_t status = be::storage::check_path_length(full.c_str());
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// An absolute path already in plain form is stored without asking the file system, so it need
	// not exist.
	if (!normalizeIt && !needs_normalizing(full))
		return Take(full.c_str());
	std::string normalized;
	status = normalize(full, &normalized);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return Take(normalized.c_str());
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalizeIt)
{
	BEntry entry;
	status_t status = dir == NULL ? B_BAD_VALUE : dir->GetEntry(&entry);
	BPath folder;
	// The first failure is kept and the later step skipped; a NULL dir counts as B_BAD_VALUE.
	if (status == B_OK)
		status = entry.GetPath(&folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return SetTo(folder.Path(), leaf, normalizeIt);
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (entry == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	status_t status = entry->GetPath(this);
	if (status != B_OK) {
		Unset();
		// Set after Unset, which would put B_NO_INIT in its place.
		fCStatus = status;
	}
	return status;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	BEntry entry(ref);
	if (entry.InitCheck() != B_OK) {
		Unset();
		return fCStatus = entry.InitCheck();
	}
	return SetTo(&entry);
}

status_t BPath::Append(const char* path, bool normalizeIt)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	// A refused leaf leaves the path as it was.
	BPath appended;
	status_t status = appended.SetTo(fName, path, normalizeIt);
	if (status == B_OK)
		*this = appended;
	return status;
}

const char* BPath::Path() const
{
	return fName;
}

const char* BPath::Leaf() const
{
	if (fName == NULL)
		return NULL;
	// Stored paths have a slash, as relative ones are normalized first. For "/" this is the empty
	// string; the pointer is into fName and ends with it.
	return strrchr(fName, '/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (strcmp(fName, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	const char* slash = strrchr(fName, '/');
	// The slash stays only when the parent is the root: "/home" gives "/", "/boot/home" gives
	// "/boot". As parent is a copy, path may be this object.
	std::string parent(fName, slash == fName ? 1 : slash - fName);
	return path->SetTo(parent.c_str());
}

bool BPath::operator==(const BPath& item) const
{
	return *this == item.fName;
}

bool BPath::operator==(const char* path) const
{
	// With a NULL on either side, the two are equal only if both are NULL, so two unset paths
	// match.
	if (fName == NULL || path == NULL)
		return fName == path;
	// The text is compared as given: "/boot/" does not equal a stored "/boot".
	return strcmp(fName, path) == 0;
}

bool BPath::operator!=(const BPath& item) const
{
	return !(*this == item);
}

bool BPath::operator!=(const char* path) const
{
	return !(*this == path);
}

BPath& BPath::operator=(const BPath& item)
{
	if (this == &item)
		return *this;
	if (item.fName == NULL)
		Unset();
	else
		Take(item.fName);
	fCStatus = item.fCStatus;
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}
