/*
 * Each query builds a /proc path, reads the text afresh through read_file() and picks out the
 * fields it needs, while thread ids come from listing the task folder. Nothing is cached, so a
 * team or thread may vanish between two calls, and each reader reports that through its own
 * failure value.
 */
#include "kernel/ProcFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace be::kernel {

namespace {

// A negative thread picks the team's own entry: (42, -1, "stat") gives /proc/42/stat, (42, 43,
// "stat") gives /proc/42/task/43/stat.
std::string TaskPath(team_id team, thread_id thread, const char* leaf)
{
	std::string path = "/proc/" + std::to_string(team);
	if (thread >= 0)
		path += "/task/" + std::to_string(thread);
	return path + "/" + leaf;
}

bigtime_t TicksToMicroseconds(unsigned long long ticks)
{
	static const long kTicksPerSecond = sysconf(_SC_CLK_TCK);
	// Multiplying first keeps fractions of a second: at 100 ticks per second, 7 ticks become
	// 70000, where dividing first would give 0.
	return bigtime_t(ticks) * 1000000 / kTicksPerSecond;
}

} // namespace

bool read_file(const std::string& path, std::string* contents)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	contents->clear();
	char buffer[4096];
	ssize_t length;
	while ((length = read(fd, buffer, sizeof(buffer))) > 0)
		contents->append(buffer, size_t(length));
	close(fd);
	// Zero means end of file; after a read error the contents may hold a partial text.
	return length == 0;
}

bool read_task_stat(team_id team, thread_id thread, TaskStat* stat)
{
	std::string line;
	if (!read_file(TaskPath(team, thread, "stat"), &line))
		return false;
	// The name in parentheses may hold spaces and parentheses itself.
	size_t end = line.rfind(')');
	if (end == std::string::npos)
		return false;
	unsigned long long userTicks = 0, systemTicks = 0, startTicks = 0;
	char state = '?';
	// Fields from 3 on: state, then 19 numbers up to starttime (field 22).
	int parsed = sscanf(line.c_str() + end + 1,
		" %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d %*d %*d %llu",
		&state, &userTicks, &systemTicks, &startTicks);
	// Skipped fields (%*) do not count, so 4 means all were found; until then *stat is untouched.
	if (parsed != 4)
		return false;
	stat->state = state;
	stat->userTime = TicksToMicroseconds(userTicks);
	stat->kernelTime = TicksToMicroseconds(systemTicks);
	stat->startTime = startTicks;
	return true;
}

team_id team_of_thread(thread_id thread)
{
	std::string status;
	if (thread <= 0 || !read_file(TaskPath(thread, -1, "status"), &status))
		return B_BAD_THREAD_ID;
	// The newline ties the match to a line's start; the 6 below skips it and "Tgid:".
	size_t at = status.find("\nTgid:");
	if (at == std::string::npos)
		return B_BAD_THREAD_ID;
	return team_id(strtol(status.c_str() + at + 6, NULL, 10));
}

std::vector<thread_id> team_threads(team_id team)
{
	std::vector<thread_id> threads;
	DIR* dir = opendir(("/proc/" + std::to_string(team) + "/task").c_str());
	if (dir == NULL)
		return threads;
	while (struct dirent* entry = readdir(dir)) {
		char* end;
		long id = strtol(entry->d_name, &end, 10);
		// This drops "." and "..", which are not wholly numeric.
		if (*end == '\0' && id > 0)
			threads.push_back(thread_id(id));
	}
	closedir(dir);
	std::sort(threads.begin(), threads.end());
	return threads;
}

std::string kernel_thread_name(team_id team, thread_id thread)
{
	std::string name;
	if (!read_file(TaskPath(team, thread, "comm"), &name))
		return std::string();
	if (!name.empty() && name.back() == '\n')
		name.pop_back();
	return name;
}

void set_kernel_thread_name(thread_id thread, const char* name)
{
	int fd = open(TaskPath(getpid(), thread, "comm").c_str(), O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return;
	// The kernel keeps 15 bytes and cuts the rest itself.
	ssize_t ignored = write(fd, name, strnlen(name, 15));
	(void)ignored;
	close(fd);
}

} // namespace be::kernel
