#include "storage/MountTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace be::storage {

namespace {

// Undoes the octal escapes (\040 and friends) of mountinfo fields.
std::string unescape(const char* field)
{
	std::string text;
	for (const char* p = field; *p != '\0'; p++) {
		if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0'
			&& p[2] <= '7' && p[3] >= '0' && p[3] <= '7') {
			text += char((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
			p += 3;
		} else
			text += *p;
	}
	return text;
}

std::vector<Mount> parse_mounts()
{
	std::vector<Mount> mounts;
	FILE* file = fopen("/proc/self/mountinfo", "re");
	if (file == nullptr)
		return mounts;
	char* line = nullptr;
	size_t capacity = 0;
	while (getline(&line, &capacity, file) > 0) {
		// id parent major:minor root point options [optional...] - type source super
		char root[4096], point[4096], type[256], source[4096];
		const char* separator = strstr(line, " - ");
		if (separator == nullptr
			|| sscanf(line, "%*s %*s %*s %4095s %4095s", root, point) != 2
			|| sscanf(separator, " - %255s %4095s", type, source) != 2)
			continue;
		Mount mount;
		mount.point = unescape(point);
		struct stat st;
		if (stat(mount.point.c_str(), &st) != 0)
			continue;
		mount.device = st.st_dev;
		mount.type = type;
		mount.source = unescape(source);
		mount.wholeVolume = strcmp(root, "/") == 0;
		mounts.push_back(std::move(mount));
	}
	free(line);
	fclose(file);
	return mounts;
}

// The table as last read, and what tells whether it still holds. A change
// of the mounts marks every open mountinfo of the namespace with a priority
// event, so the table is read again only after one; the watch is opened
// before the table is read, so that no change slips between the two. A
// forked child and a process that entered another mount namespace read
// anew: the watch belongs to the table's process and namespace.
struct MountCache {
	std::mutex lock;
	int watch = -1;
	pid_t team = -1;
	ino_t name_space = 0;
	std::vector<Mount> mounts;

	bool Current(pid_t self, ino_t ns) const
	{
		if (watch < 0 || team != self || name_space != ns)
			return false;
		struct pollfd changed = { watch, POLLPRI, 0 };
		return poll(&changed, 1, 0) == 0;
	}

	void Refresh(pid_t self, ino_t ns)
	{
		if (watch >= 0)
			close(watch);
		watch = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
		team = self;
		name_space = ns;
		mounts = parse_mounts();
	}
};

MountCache& mount_cache()
{
	static MountCache* cache = new MountCache;
	return *cache;
}

ino_t mount_namespace()
{
	struct stat st;
	return stat("/proc/self/ns/mnt", &st) == 0 ? st.st_ino : 0;
}

} // namespace

std::vector<Mount> read_mounts()
{
	MountCache& cache = mount_cache();
	const pid_t self = getpid();
	const ino_t ns = mount_namespace();
	std::lock_guard<std::mutex> guard(cache.lock);
	if (!cache.Current(self, ns))
		cache.Refresh(self, ns);
	return cache.mounts;
}

bool is_pseudo_file_system(const std::string& type)
{
	static const char* const kTypes[] = {
		"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "tracefs",
		"securityfs", "pstore", "bpf", "configfs", "fusectl", "binfmt_misc", "mqueue",
		"efivarfs", "hugetlbfs", "autofs", "nsfs", "selinuxfs", "rpc_pipefs", "nfsd",
	};
	for (const char* known : kTypes) {
		if (type == known)
			return true;
	}
	return false;
}

bool find_mount(dev_t device, Mount* found)
{
	bool any = false;
	for (Mount& mount : read_mounts()) {
		if (mount.device != device)
			continue;
		if (!any || (mount.wholeVolume && !found->wholeVolume)) {
			*found = std::move(mount);
			any = true;
		}
	}
	return any;
}

} // namespace be::storage
