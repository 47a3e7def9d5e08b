#include "storage/MountTable.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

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

} // namespace

std::vector<Mount> read_mounts()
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
