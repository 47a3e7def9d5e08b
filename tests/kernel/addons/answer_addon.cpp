// An add-on with one function and one variable, and a call into the C
// library, whose symbols must not be found through the add-on.
#include <string.h>

extern "C" {

__attribute__((visibility("default"))) int answer_data = 7;

__attribute__((visibility("default"))) int answer_function(const char* text)
{
	return int(strlen(text)) + answer_data;
}

}
