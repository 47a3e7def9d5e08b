#include "KernelState.h"

#include <fstream>
#include <iterator>
#include <string>

namespace testlib {

char KernelState(pid_t thread)
{
	std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/stat");
	std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// The name in parentheses may hold blanks and parentheses: the state
	// follows the last ')'.
	size_t paren = stat.rfind(')');
	return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

} // namespace testlib
