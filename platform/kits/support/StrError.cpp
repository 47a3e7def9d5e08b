// strerror for programs linked with libbe: the kits' status codes are
// negative and the C library would call every one of them unknown, so
// libbe's definition takes the place of the C library's (the dynamic
// linker binds a program's strerror to the first library that defines
// it, and libbe comes before libc). Positive errnos keep the C library's
// own text.
#include <SupportDefs.h>

#include <stdio.h>
#include <string.h>

namespace {

struct StatusText {
	status_t code;
	const char* text;
};

const StatusText kTexts[] = {
	{ B_OK, "No error" },
	{ B_ERROR, "General system error" },
	{ B_NO_MEMORY, "Out of memory" },
	{ B_IO_ERROR, "I/O error" },
	{ B_PERMISSION_DENIED, "Permission denied" },
	{ B_BAD_INDEX, "Index not in range for the data set" },
	{ B_BAD_TYPE, "Bad argument type passed to function" },
	{ B_BAD_VALUE, "Invalid Argument" },
	{ B_MISMATCHED_VALUES, "Mismatched values passed to function" },
	{ B_NAME_NOT_FOUND, "Name not found" },
	{ B_NAME_IN_USE, "Name in use" },
	{ B_TIMED_OUT, "Operation timed out" },
	{ B_INTERRUPTED, "Interrupted system call" },
	{ B_WOULD_BLOCK, "Operation would block" },
	{ B_CANCELED, "Operation canceled" },
	{ B_NO_INIT, "Initialization failed" },
	{ B_BUSY, "Device/File/Resource busy" },
	{ B_NOT_ALLOWED, "Operation not allowed" },
	{ B_BAD_DATA, "Bad data" },
	{ B_PARTIAL_READ, "Partial read" },
	{ B_PARTIAL_WRITE, "Partial write" },

	{ B_FILE_ERROR, "Bad file descriptor" },
	{ B_FILE_NOT_FOUND, "No such file or directory" },
	{ B_FILE_EXISTS, "File or Directory already exists" },
	{ B_ENTRY_NOT_FOUND, "No such file or directory" },
	{ B_NAME_TOO_LONG, "File or Directory name too long" },
	{ B_NOT_A_DIRECTORY, "Not a directory" },
	{ B_DIRECTORY_NOT_EMPTY, "Directory not empty" },
	{ B_DEVICE_FULL, "No space left on device" },
	{ B_READ_ONLY_DEVICE, "Read-only file system" },
	{ B_IS_A_DIRECTORY, "Is a directory" },
	{ B_NO_MORE_FDS, "Too many open files" },
	{ B_CROSS_DEVICE_LINK, "Cross-device link" },
	{ B_LINK_LIMIT, "Too many symbolic links" },
	{ B_BUSTED_PIPE, "Broken pipe" },
	{ B_UNSUPPORTED, "Operation not supported" },

	{ B_BAD_SEM_ID, "Bad semaphore ID" },
	{ B_NO_MORE_SEMS, "No more semaphores" },
	{ B_BAD_THREAD_ID, "Unknown thread" },
	{ B_NO_MORE_THREADS, "No more threads" },
	{ B_BAD_THREAD_STATE, "Thread is inappropriate state" },
	{ B_BAD_TEAM_ID, "Unknown team" },
	{ B_NO_MORE_TEAMS, "No more teams" },
	{ B_BAD_PORT_ID, "Bad port ID" },
	{ B_NO_MORE_PORTS, "No more ports available" },
	{ B_BAD_IMAGE_ID, "Bad image ID" },
	{ B_BAD_ADDRESS, "Bad address" },
	{ B_NOT_AN_EXECUTABLE, "Not an executable" },
	{ B_MISSING_LIBRARY, "Missing library" },
	{ B_MISSING_SYMBOL, "Symbol not found" },

	{ B_BAD_REPLY, "Attempted to reply to a message that wasn't sent" },
	{ B_DUPLICATE_REPLY, "Duplicate reply" },
	{ B_MESSAGE_TO_SELF, "Can't send message to self" },
	{ B_BAD_HANDLER, "Bad handler" },
	{ B_ALREADY_RUNNING, "Already running" },
	{ B_LAUNCH_FAILED, "Launch failed" },
	{ B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch" },
	{ B_UNKNOWN_MIME_TYPE, "Unknown MIME type" },
	{ B_BAD_SCRIPT_SYNTAX, "Bad script syntax" },
	{ B_LAUNCH_FAILED_NO_RESOLVE_LINK, "Could not resolve a symlink" },
	{ B_LAUNCH_FAILED_EXECUTABLE, "File is not an executable" },
	{ B_LAUNCH_FAILED_APP_NOT_FOUND, "Application could not be found" },
	{ B_LAUNCH_FAILED_APP_IN_TRASH, "Application is in the trash" },
	{ B_LAUNCH_FAILED_NO_PREFERRED_APP,
		"There is no preferred application for this type of file" },
	{ B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "This file has no preferred application" },
	{ B_BAD_MIME_SNIFFER_RULE, "Bad sniffer rule" },

	// The POSIX codes without a Linux errno of their own.
	{ B_POSIX_EFPOS, "File position error" },
	{ B_POSIX_ESIGPARM, "Signal error" },
	{ B_POSIX_ENOTSUP, "Operation not supported" },
	{ B_POSIX_ENOATTR, "Attribute not found" },
};

const char* KnownText(status_t code)
{
	for (const StatusText& entry : kTexts) {
		if (entry.code == code)
			return entry.text;
	}
	return NULL;
}

// The Linux errno whose BeOS code is this POSIX code, or 0. Derived from
// the one errno translation so the two never disagree.
int PosixErrno(status_t code)
{
	if (code <= B_POSIX_ERROR_BASE || code > B_POSIX_ENOATTR)
		return 0;
	for (int error = 1; error < 256; error++) {
		if (errno_to_status(error) == code)
			return error;
	}
	return 0;
}

char* ThreadBuffer(const char* format, int value)
{
	static thread_local char buffer[64];
	snprintf(buffer, sizeof(buffer), format, value);
	return buffer;
}

} // namespace

extern "C" char* strerror(int code) noexcept
{
	if (code > 0) {
		const char* text = strerrordesc_np(code);
		return text != NULL ? const_cast<char*>(text) : ThreadBuffer("Unknown error %d", code);
	}
	if (const char* text = KnownText(code))
		return const_cast<char*>(text);
	if (int error = PosixErrno(code)) {
		if (const char* text = strerrordesc_np(error))
			return const_cast<char*>(text);
	}
	return ThreadBuffer("Unknown Error (%d)", code);
}
