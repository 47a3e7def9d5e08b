// strerror as a program linked with libbe sees it: through <string.h>, so
// these checks fail if the C library's definition is the one bound.
#include <Errors.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <string>
#include <thread>

namespace {

// One row pairs a status code with the exact text strerror must return for it.
struct Text {
	status_t code;
	const char* text;
};

TEST(StrErrorTest, BeOSCodesHaveTheirTexts)
{
	// Different codes may share a text, as B_UNSUPPORTED and B_POSIX_ENOTSUP do, so a text does
	// not identify its code.
	const Text texts[] = {
		{ B_OK, "No error" },
		{ B_ERROR, "General system error" },
		{ B_NO_MEMORY, "Out of memory" },
		{ B_BAD_VALUE, "Invalid Argument" },
		{ B_BAD_INDEX, "Index not in range for the data set" },
		{ B_NAME_NOT_FOUND, "Name not found" },
		{ B_TIMED_OUT, "Operation timed out" },
		{ B_WOULD_BLOCK, "Operation would block" },
		{ B_BUSY, "Device/File/Resource busy" },
		{ B_FILE_EXISTS, "File or Directory already exists" },
		{ B_ENTRY_NOT_FOUND, "No such file or directory" },
		{ B_NAME_TOO_LONG, "File or Directory name too long" },
		{ B_DIRECTORY_NOT_EMPTY, "Directory not empty" },
		{ B_UNSUPPORTED, "Operation not supported" },
		{ B_BAD_SEM_ID, "Bad semaphore ID" },
		{ B_BAD_THREAD_ID, "Unknown thread" },
		{ B_BAD_TEAM_ID, "Unknown team" },
		{ B_BAD_PORT_ID, "Bad port ID" },
		{ B_MISSING_SYMBOL, "Symbol not found" },
		{ B_BAD_REPLY, "Attempted to reply to a message that wasn't sent" },
		{ B_MESSAGE_TO_SELF, "Can't send message to self" },
		{ B_BAD_SCRIPT_SYNTAX, "Bad script syntax" },
		{ B_LAUNCH_FAILED_APP_IN_TRASH, "Application is in the trash" },
		{ B_LAUNCH_FAILED_FILES_APP_NOT_FOUND, "This file has no preferred application" },
		{ B_BAD_MIME_SNIFFER_RULE, "Bad sniffer rule" },
		{ B_POSIX_ENOTSUP, "Operation not supported" },
	};
	// The code is added to the failure message because the mismatched texts alone would not show
	// which row failed.
	for (const Text& text : texts)
		EXPECT_STREQ(strerror(text.code), text.text) << "code " << text.code;
}

TEST(StrErrorTest, PosixCodesUseTheCLibraryWording)
{
	// strerrordesc_np is a glibc extension that looks up the description by positive errno, which
	// gives an expected text that does not pass through strerror.
	EXPECT_STREQ(strerror(B_POSIX_ENOSYS), strerrordesc_np(ENOSYS));
	EXPECT_STREQ(strerror(B_POSIX_ERANGE), strerrordesc_np(ERANGE));
	EXPECT_STREQ(strerror(B_POSIX_ENODATA), strerrordesc_np(ENODATA));
	EXPECT_STREQ(strerror(B_POSIX_E2BIG), strerrordesc_np(E2BIG));
	// The positive errno is first mapped to a status code, so this checks the mapping and the text
	// together.
	EXPECT_STREQ(strerror(errno_to_status(ECONNREFUSED)), strerrordesc_np(ECONNREFUSED));
}

TEST(StrErrorTest, PositiveErrnosKeepTheirTexts)
{
	EXPECT_STREQ(strerror(ENOENT), "No such file or directory");
	EXPECT_STREQ(strerror(EACCES), "Permission denied");
	// An unknown positive number gets the C library's form, without parentheses, unlike the
	// unknown negative codes in the next test.
	EXPECT_STREQ(strerror(100000), "Unknown error 100000");
}

TEST(StrErrorTest, UnknownCodesSayWhichCode)
{
	// The expected text is built from the same expression, so the number in parentheses must be
	// the signed decimal value of the code.
	EXPECT_EQ(std::string(strerror(B_OS_ERROR_BASE + 0x999)),
		"Unknown Error (" + std::to_string(B_OS_ERROR_BASE + 0x999) + ")");
	EXPECT_STREQ(strerror(-5), "Unknown Error (-5)");
}

TEST(StrErrorTest, UnknownCodeTextsDoNotMixAcrossThreads)
{
	// Each thread counts in its own slot, and the slots are read only after the joins, so no lock
	// is needed.
	int wrong[4] = {};
	std::thread threads[4];
	for (int t = 0; t < 4; t++) {
		// t is captured by value because the loop changes it while the threads run; wrong may be
		// captured by reference because the joins come before it goes out of scope.
		threads[t] = std::thread([&wrong, t] {
			// Every thread asks for a different code, so a text buffer shared between threads
			// would show up as another thread's number.
			status_t code = B_APP_ERROR_BASE + 0x500 + t;
			std::string expected = "Unknown Error (" + std::to_string(code) + ")";
			for (int i = 0; i < 2000; i++) {
				// Comparing with a std::string compares characters, not pointers. Mismatches are
				// counted and reported once per thread rather than up to 2000 times.
				if (strerror(code) != expected)
					wrong[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < 4; t++)
		EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

} // namespace
