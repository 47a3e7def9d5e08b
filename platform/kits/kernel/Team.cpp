// Teams are processes; what BeOS kept in team_info comes from /proc.
#include <OS.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>

#include "kernel/ProcFiles.h"

using namespace be::kernel;

namespace {

// Answers get_team_info() from a process's /proc files and kill_team() with a signal.
// get_team_info() settles which team is meant, clears the caller's record, then has three helpers
// each parse one file into their own fields. The helpers count on that clearing, since they add to
// counters and skip values they can't find.
std::string ReadFile(const std::string& path)
{
	std::string contents;
	read_file(path, &contents);
	return contents;
}

// argc and the arguments joined by spaces, as BeOS showed them.
void FillArguments(team_id team, team_info* info)
{
	std::string arguments = ReadFile("/proc/" + std::to_string(team) + "/cmdline");
	info->argc = 0;
	for (char& c : arguments) {
		if (c == '\0') {
			info->argc++;
			c = ' ';
		}
	}
	// Each argument in cmdline ends with a NUL, so "ls\0-l\0" gives argc 2 and "ls -l "; the last
	// space goes.
	if (!arguments.empty())
		arguments.pop_back();
	strncpy(info->args, arguments.c_str(), sizeof(info->args) - 1);
}

// Mapped files with code are the team's images; every mapping an area.
void FillMappings(team_id team, team_info* info)
{
	std::string maps = ReadFile("/proc/" + std::to_string(team) + "/maps");
	std::set<std::string> images;
	for (size_t start = 0, end; start < maps.size(); start = end + 1) {
		end = maps.find('\n', start);
		if (end == std::string::npos)
			end = maps.size();
		std::string line = maps.substr(start, end - start);
		info->area_count++;
		char permissions[8] = "";
		int pathStart = 0;
		if (sscanf(line.c_str(), "%*s %7s %*s %*s %*s %n", permissions, &pathStart) < 1)
			continue;
		// In "r-xp" index 2 is the execute flag. The slash leaves out names such as "[vdso]", and
		// the set counts a file once however many executable mappings it has.
		if (permissions[2] == 'x' && pathStart > 0 && line[size_t(pathStart)] == '/')
			images.insert(line.substr(size_t(pathStart)));
	}
	info->image_count = int32(images.size());
}

void FillOwner(team_id team, team_info* info)
{
	std::string status = ReadFile("/proc/" + std::to_string(team) + "/status");
	// The leading newline ties the match to a line start. The 5 skips "\nUid:", and strtoul()
	// stops after the first number, the real id.
	size_t uid = status.find("\nUid:");
	size_t gid = status.find("\nGid:");
	if (uid != std::string::npos)
		info->uid = uid_t(strtoul(status.c_str() + uid + 5, NULL, 10));
	if (gid != std::string::npos)
		info->gid = gid_t(strtoul(status.c_str() + gid + 5, NULL, 10));
}

} // namespace

extern "C" status_t get_team_info(team_id team, team_info* info)
{
	if (info == NULL)
		return B_BAD_VALUE;
	if (team == 0)
		team = getpid();
	// An id of a thread other than the team's main one is refused here.
	if (team <= 0 || team_of_thread(team) != team)
		return B_BAD_TEAM_ID;
	memset(info, 0, sizeof(*info));
	info->team = team;
	info->thread_count = int32(team_threads(team).size());
	info->debugger_nub_thread = -1;
	info->debugger_nub_port = -1;
	FillArguments(team, info);
	FillMappings(team, info);
	FillOwner(team, info);
	return B_OK;
}

extern "C" status_t kill_team(team_id team)
{
	if (team <= 0)
		return B_BAD_TEAM_ID;
	if (kill(pid_t(team), SIGKILL) != 0)
		return errno == ESRCH ? B_BAD_TEAM_ID : errno_to_status(errno);
	return B_OK;
}
