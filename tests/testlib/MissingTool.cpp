#include "MissingTool.h"

#include <stdlib.h>
#include <string.h>

namespace testlib {

bool InCI()
{
	const char* value = getenv("CI");
	return value != nullptr && strcmp(value, "true") == 0;
}

} // namespace testlib
