// What the trashes hold: their items, found through files/ and explained
// by info/, and the listing the Tracker's Trash window and others ask for.
#include <Trash.h>

#include <Errors.h>
#include <Message.h>

#include "storage/RefResolver.h"
#include "storage/TrashInfo.h"
#include "storage/TrashItem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace be::storage;

namespace {

// Ten characters; sizeof counts the closing NUL as well, hence the one taken off below.
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kInfoSuffixLength = sizeof(kInfoSuffix) - 1;
// An info file is a few lines; anything far larger is no info file.
constexpr off_t kLargestInfo = 64 * 1024;

// Appends to text instead of replacing it, so callers pass an empty string. What was read before
// an error stays in text, and a link in place of the file is refused by O_NOFOLLOW.
status_t read_small_file(const std::string& path, std::string* text)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return errno_to_status(errno);
	struct stat st;
	status_t status = B_OK;
	if (fstat(fd, &st) != 0)
		status = errno_to_status(errno);
	else if (!S_ISREG(st.st_mode) || st.st_size > kLargestInfo)
		status = B_BAD_DATA;
	char buffer[4096];
	ssize_t got;
	// status is tested before the read, so a file refused above is never read. An EINTR matches
	// neither branch and simply goes round to read again; a read of 0 is the end of the file.
	while (status == B_OK && (got = read(fd, buffer, sizeof(buffer))) != 0) {
		if (got < 0 && errno != EINTR)
			status = errno_to_status(errno);
		else if (got > 0)
			text->append(buffer, got);
	}
	close(fd);
	return status;
}

// A path the item may go back to: every component a real name, so that
// no info file sends an entry above its volume's top or elsewhere.
bool is_restorable(const std::string& path)
{
	if (path.empty() || path[0] != '/' || path == "/")
		return false;
	size_t start = 1;
	// The test is <= so that a trailing slash is seen: for "/a/" the second round starts at 3, the
	// size, finds an empty component and refuses the path. For "/a/b" start becomes 5 after "b",
	// past the size of 4, and the loop ends.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string component = path.substr(start, end - start);
		if (component.empty() || component == "." || component == "..")
			return false;
		start = end + 1;
	}
	return true;
}

// lstat, not stat: a trashed symbolic link is itself the item and counts as present even when its
// target is gone.
bool exists(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

} // namespace

namespace be::storage {

std::vector<std::string> folder_names(int fd)
{
	std::vector<std::string> names;
	// closedir() closes the descriptor its stream was made from, so the stream gets a duplicate
	// and the caller keeps fd.
	int own = dup(fd);
	DIR* dir = own >= 0 ? fdopendir(own) : NULL;
	if (dir == NULL) {
		// A failed fdopendir() does not take the descriptor over, so it must be closed here.
		if (own >= 0)
			close(own);
		return names;
	}
	// A duplicate shares the position of fd: from the start, whatever read it before.
	rewinddir(dir);
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			names.push_back(entry->d_name);
	}
	closedir(dir);
	return names;
}

// The trash and name are filled in before the entry is looked for. When only the entry is missing,
// the caller thus gets B_ENTRY_NOT_FOUND with item->trash.path set; forget_trash_item() depends on
// this to tell that case from a folder that could not be resolved.
status_t find_trash_item(const entry_ref* ref, TrashItem* item)
{
	// FilePath() and InfoPath() paste the name into a path, so it has to be a single real
	// component; a slash or ".." would lead out of files/ and info/.
	if (ref == NULL || ref->name == NULL || ref->name[0] == '\0' || strchr(ref->name, '/') != NULL
		|| strcmp(ref->name, ".") == 0 || strcmp(ref->name, "..") == 0)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = ref_directory_path(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return status;
	status = trash_of_files_folder(folder, &item->trash);
	if (status != B_OK)
		return status;
	item->name = ref->name;
	return exists(item->FilePath()) ? status_t(B_OK) : status_t(B_ENTRY_NOT_FOUND);
}

status_t read_original_path(const TrashItem& item, std::string* path, time_t* deletedAt)
{
	std::string text;
	status_t status = read_small_file(item.InfoPath(), &text);
	// Failures to open or read count as a missing info file; only a file that is too large or not
	// a regular one stays B_BAD_DATA.
	if (status != B_OK)
		return status == B_BAD_DATA ? status_t(B_BAD_DATA) : status_t(B_ENTRY_NOT_FOUND);
	std::string original;
	if (!parse_trash_info(text, &original, deletedAt))
		return B_BAD_DATA;
	if (original[0] != '/') {
		// Relative paths belong to a volume's trash, below its top.
		if (item.trash.top.empty())
			return B_BAD_DATA;
		// With top "/mnt/usb", "docs/a" becomes "/mnt/usb/docs/a". A top of "/" gets no second
		// slash, since is_restorable() would refuse "//docs/a" for its empty component.
		original = (item.trash.top == "/" ? "/" : item.trash.top + "/") + original;
	}
	// Checked after the join, so that ".." in a relative path is caught as well as in an absolute
	// one.
	if (!is_restorable(original))
		return B_BAD_DATA;
	*path = std::move(original);
	return B_OK;
}

void prune_directory_sizes(const TrashFolder& trash)
{
	std::string sizes = trash.path + "/directorysizes";
	std::string text;
	if (read_small_file(sizes, &text) != B_OK && text.empty())
		return;
	// "size mtime escaped-name" a line.
	std::string kept;
	bool dropped = false;
	for (const std::string& line : text_lines(text)) {
		// Finds the second space: in "4096 1700000000 photos" it is at 15 and the name starts at
		// 16. Without any space the inner find gives npos, npos + 1 wraps to 0, and the outer find
		// fails too, so the line is dropped.
		size_t second = line.find(' ', line.find(' ') + 1);
		std::string name;
		// A line that cannot be parsed, or whose name holds a slash and so is no direct child of
		// files/, is dropped like one whose folder is gone.
		if (second != std::string::npos && trash_unescaped(line.substr(second + 1), &name)
			&& name.find('/') == std::string::npos && exists(trash.path + "/files/" + name)) {
			kept += line + "\n";
		} else
			dropped = true;
	}
	if (!dropped)
		return;
	if (kept.empty()) {
		unlink(sizes.c_str());
		return;
	}
	// Replaced whole, so that a reader never sees half a file.
	std::string fresh = sizes + ".new";
	int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0)
		return;
	// A short write counts as failure, and so does an error reported only by close(). The rename
	// happens after both have succeeded; otherwise the old file stays and the new one is removed.
	bool written = write(fd, kept.data(), kept.size()) == ssize_t(kept.size());
	if (close(fd) == 0 && written && rename(fresh.c_str(), sizes.c_str()) == 0)
		return;
	unlink(fresh.c_str());
}

} // namespace be::storage

// Goes through info/ and not files/, so an entry without an info file is not listed, and an info
// file whose entry is gone is passed over. If AddRef() fails, the refs added so far remain in the
// message.
status_t get_trash_items(BMessage* items)
{
	if (items == NULL)
		return B_BAD_VALUE;
	for (const TrashFolder& trash : existing_trashes()) {
		std::string files = trash.path + "/files";
		struct stat folder;
		if (stat(files.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
			continue;
		// The refs below carry this same device and inode as their directory, so the folder's path
		// is registered before they are handed out.
		ref_remember_directory(folder.st_dev, folder.st_ino, files.c_str());
		int infoFd = open((trash.path + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (infoFd < 0)
			continue;
		std::vector<std::string> infos = folder_names(infoFd);
		close(infoFd);
		for (const std::string& info : infos) {
			// The <= also skips a file called just ".trashinfo", which would leave an empty name.
			// "notes.txt.trashinfo" has 19 characters and gives the first 9, "notes.txt".
			if (info.size() <= kInfoSuffixLength
				|| info.compare(info.size() - kInfoSuffixLength, kInfoSuffixLength, kInfoSuffix) != 0)
				continue;
			std::string name = info.substr(0, info.size() - kInfoSuffixLength);
			if (!exists(files + "/" + name))
				continue;
			entry_ref ref(folder.st_dev, folder.st_ino, name.c_str());
			status_t status = items->AddRef("refs", &ref);
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}

// The refs name the files/ folders themselves, not the trashes holding them. A trash lacking info/
// still appears here, though get_trash_items() skips it.
status_t get_trash_folders(BMessage* folders)
{
	if (folders == NULL)
		return B_BAD_VALUE;
	for (const TrashFolder& trash : existing_trashes()) {
		std::string files = trash.path + "/files";
		entry_ref ref;
		struct stat st;
		if (stat(files.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
			|| get_ref_for_path(files.c_str(), &ref) != B_OK)
			continue;
		status_t status = folders->AddRef("refs", &ref);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// deletionDate may be NULL and is written only when everything before has succeeded. A NULL item
// is turned away by find_trash_item().
status_t get_trash_item_info(const entry_ref* item, BPath* originalPath, time_t* deletionDate)
{
	if (originalPath == NULL)
		return B_BAD_VALUE;
	TrashItem found;
	status_t status = find_trash_item(item, &found);
	std::string path;
	time_t deleted = 0;
	if (status == B_OK)
		status = read_original_path(found, &path, &deleted);
	if (status == B_OK)
		status = originalPath->SetTo(path.c_str());
	if (status == B_OK && deletionDate != NULL)
		*deletionDate = deleted;
	return status;
}
