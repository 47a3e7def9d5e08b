/*
 * Answers from the environment and the shell whether a missing tool should skip or fail a test.
 */
#include "MissingTool.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace testlib {

bool InCI()
{
	const char* value = getenv("CI");
	return value != nullptr && strcmp(value, "true") == 0;
}

bool HaveTool(const char* name)
{
	return system(("command -v '" + std::string(name) + "' >/dev/null 2>&1").c_str()) == 0;
}

} // namespace testlib
