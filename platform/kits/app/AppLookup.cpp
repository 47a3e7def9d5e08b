/*
 * Resolves an application signature to an executable by walking the search folders and comparing
 * the signature found in each candidate file. find_application takes the folders in order and
 * stops at the first match. find_in filters the names with stat and asks the IdentityCache, which
 * reads a file's resources only when its remembered key no longer fits. The cache is one object
 * per process, loaded at first use and written back by Save after the walk, so later processes
 * start from it.
 */
#include "app/AppLookup.h"

#include <AppFileInfo.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>

#include "kernel/ProcFiles.h"
#include "kernel/RuntimeDirectory.h"
#include "storage/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace be::app {
namespace {

struct FileKey {
	uint64 device = 0;
	uint64 inode = 0;
	int64 size = 0;
	int64 changed = 0;  // ctime in nanoseconds: any rewrite or chmod moves it

	bool operator==(const FileKey&) const = default;
};

struct CacheEntry {
	FileKey key;
	ExecutableIdentity identity;
};

// Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007. The cast comes before
// the multiplication so that it is done in 64 bits.
FileKey key_of(const struct stat& st)
{
	return { uint64(st.st_dev), uint64(st.st_ino), int64(st.st_size),
		int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec };
}

// Ours to run: a regular executable file that only we (or root) can change.
bool runnable(const struct stat& st)
{
	// One execute bit of the three is enough, so mode 0755 passes, 0644 fails for having none, and
	// 0775 fails on the group's write bit.
	return S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0 && (st.st_mode & 022) == 0
		&& (st.st_uid == geteuid() || st.st_uid == 0);
}

// "device inode size changed flags signature path", the signature "-"
// when there is none; the path runs to the end of the line.
bool ParseLine(const std::string& line, CacheEntry* entry, std::string* path)
{
	unsigned long long device, inode;
	long long size, changed;
	unsigned long flags;
	char signature[256];
	int signatureEnd = 0;
	// %n is not counted among the six conversions. For "1 2 3 4 5 - /a" it yields 11, the space
	// after the signature, and the path starts at 12. A signature cut off at 255 characters is not
	// followed by a space there, so the line is refused, as is one with an empty path.
	if (sscanf(line.c_str(), "%llu %llu %lld %lld %lu %255s%n", &device, &inode, &size,
			&changed, &flags, signature, &signatureEnd) != 6
		|| size_t(signatureEnd) + 1 >= line.size() || line[size_t(signatureEnd)] != ' ')
		return false;
	entry->key = { device, inode, size, changed };
	entry->identity.flags = uint32(flags);
	entry->identity.signature = strcmp(signature, "-") == 0 ? std::string() : signature;
	*path = line.substr(size_t(signatureEnd) + 1);
	return true;
}

bool WriteFile(const std::string& path, const std::string& text)
{
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	size_t written = 0;
	// A write may take only part of the text, so the loop goes on from where it stopped; an error
	// ends it short and makes the result false.
	while (written < text.size()) {
		ssize_t length = write(fd, text.data() + written, text.size() - written);
		if (length <= 0)
			break;
		written += size_t(length);
	}
	return close(fd) == 0 && written == text.size();
}

// The identities of the files looked at, shared by the lookups of this team
// and, through the cache file, with later teams.
class IdentityCache {
public:
	status_t Identify(const std::string& path, const struct stat& st, ExecutableIdentity* identity)
	{
		std::lock_guard<std::mutex> lock(fLock);
		Load();
		// The key comes from a stat made before the resources are read. If the file changes in
		// between, the entry carries the old key and the next lookup reads the file again.
		FileKey key = key_of(st);
		auto found = fEntries.find(path);
		if (found != fEntries.end() && found->second.key == key) {
			*identity = found->second.identity;
			return B_OK;
		}
		status_t status = read_executable_identity(path.c_str(), identity);
		if (status != B_OK)
			return status;
		fEntries[path] = { key, *identity };
		fDirty = true;
		return B_OK;
	}

	void Save()
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fDirty || CachePath().empty())
			return;
		std::string text;
		for (const auto& [path, entry] : fEntries) {
			const std::string& signature = entry.identity.signature;
			// A newline in the path or white space in the signature would break the line format
			// ParseLine expects, so such entries stay in memory only.
			if (path.find('\n') != std::string::npos
				|| signature.find_first_of(" \t\n") != std::string::npos)
				continue;
			const FileKey& key = entry.key;
			text += std::to_string(key.device) + ' ' + std::to_string(key.inode) + ' '
				+ std::to_string(key.size) + ' ' + std::to_string(key.changed) + ' '
				+ std::to_string(entry.identity.flags) + ' ' + (signature.empty() ? "-" : signature)
				+ ' ' + path + '\n';
		}
		// The process id keeps two teams from writing the same temporary file, and the rename lets
		// readers see either the old cache or the whole new one. After a failure fDirty stays set,
		// so the next Save tries again.
		std::string temporary = CachePath() + ".new-" + std::to_string(getpid());
		if (WriteFile(temporary, text) && rename(temporary.c_str(), CachePath().c_str()) == 0)
			fDirty = false;
		else
			unlink(temporary.c_str());
	}

private:
	std::string CachePath()
	{
		std::string folder;
		if (be::kernel::runtime_directory(&folder, false) != B_OK)
			return std::string();
		return folder + "/app-lookup";
	}

	// Read once per team; entries written by other teams meanwhile are
	// simply worked out again.
	void Load()
	{
		if (fLoaded)
			return;
		// Set before reading, so that a missing cache file is not looked for again on each lookup.
		fLoaded = true;
		std::string text;
		if (!be::kernel::read_file(CachePath(), &text))
			return;
		for (size_t start = 0, end; start < text.size(); start = end + 1) {
			end = text.find('\n', start);
			if (end == std::string::npos)
				end = text.size();
			CacheEntry entry;
			std::string path;
			if (ParseLine(text.substr(start, end - start), &entry, &path))
				fEntries[path] = entry;
		}
	}

	// Guards the fields below. Identify and Save take it; Load runs with it already held and must
	// not lock it again.
	std::mutex fLock;
	bool fLoaded = false;
	bool fDirty = false;
	std::map<std::string, CacheEntry> fEntries;
};

IdentityCache& cache()
{
	// Not deleted, so lookups made while static objects are being destroyed still find it.
	static IdentityCache* instance = new IdentityCache;
	return *instance;
}

std::vector<std::string> search_folders()
{
	std::vector<std::string> folders;
	folders.push_back(be::storage::xdg_folder("XDG_DATA_HOME", ".local/share") + "/be/apps");
	for (directory_which which : { B_BEOS_APPS_DIRECTORY, B_BEOS_SYSTEM_DIRECTORY,
			 B_BEOS_BIN_DIRECTORY, B_APPS_DIRECTORY }) {
		BPath path;
		if (find_directory(which, &path) == B_OK
			&& std::find(folders.begin(), folders.end(), path.Path()) == folders.end()) {
			folders.push_back(path.Path());
		}
	}
	return folders;
}

std::vector<std::string> sorted_names(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	if (dir == nullptr)
		return names;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			names.emplace_back(entry->d_name);
	}
	closedir(dir);
	// readdir gives no fixed order; sorting makes the choice between two files with the same
	// signature repeatable.
	std::sort(names.begin(), names.end());
	return names;
}

bool find_in(const std::string& folder, const char* signature, std::string* path,
	ExecutableIdentity* identity)
{
	for (const std::string& name : sorted_names(folder)) {
		std::string candidate = folder + "/" + name;
		struct stat st;
		if (stat(candidate.c_str(), &st) != 0 || !runnable(st))
			continue;
		ExecutableIdentity found;
		if (cache().Identify(candidate, st, &found) == B_OK
			&& strcasecmp(found.signature.c_str(), signature) == 0) {
			*path = candidate;
			*identity = found;
			return true;
		}
	}
	return false;
}

} // namespace

status_t read_executable_identity(const char* path, ExecutableIdentity* identity)
{
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	BAppFileInfo info(&file);
	char signature[B_MIME_TYPE_LENGTH];
	// A missing signature is no error: the result is B_OK with an empty string, so the cache
	// remembers such files too.
	identity->signature = info.GetSignature(signature) == B_OK ? signature : "";
	if (info.GetAppFlags(&identity->flags) != B_OK)
		identity->flags = B_MULTIPLE_LAUNCH;
	return B_OK;
}

status_t find_application(const char* signature, std::string* path, ExecutableIdentity* identity)
{
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	bool found = false;
	for (const std::string& folder : search_folders()) {
		if ((found = find_in(folder, signature, path, identity)))
			break;
	}
	// Saved after a miss as well, since the walk may have read new files either way.
	cache().Save();
	return found ? status_t(B_OK) : status_t(B_LAUNCH_FAILED_APP_NOT_FOUND);
}

bool same_file(const char* a, const char* b)
{
	// Inode numbers are unique only within one device, so both must match. stat follows symbolic
	// links, so a link and its target count as the same file.
	struct stat first, second;
	return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev
		&& first.st_ino == second.st_ino;
}

} // namespace be::app
