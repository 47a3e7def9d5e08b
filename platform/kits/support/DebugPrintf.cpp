// _debugPrintf: the debug output. Formats into one buffer and hands it to
// write(2) once, so that lines from several threads or teams never mix and
// nothing waits in a stdio buffer when a program dies.
#include <SupportDefs.h>

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

namespace {

void WriteAll(const char* data, size_t length)
{
	while (length > 0) {
		ssize_t written = write(STDERR_FILENO, data, length);
		if (written < 0)
			return;
		data += written;
		length -= size_t(written);
	}
}

} // namespace

extern "C" int _debugPrintf(const char* format, ...)
{
	char small[512];
	va_list args;
	va_start(args, format);
	int length = vsnprintf(small, sizeof(small), format, args);
	va_end(args);
	if (length < 0)
		return length;
	if (size_t(length) < sizeof(small)) {
		WriteAll(small, size_t(length));
		return length;
	}
	std::string large(size_t(length) + 1, '\0');
	va_start(args, format);
	vsnprintf(large.data(), large.size(), format, args);
	va_end(args);
	WriteAll(large.data(), size_t(length));
	return length;
}
