// MissingTool - what a test does when a tool it needs is not there.
//
// Outside CI the test is skipped with the reason. Under CI=true (a CI
// machine installs every tool with scripts/deps) it fails instead: a run
// that skipped the window tests must not report all tests passed.
#ifndef TESTLIB_MISSING_TOOL_H
#define TESTLIB_MISSING_TOOL_H

#include <gtest/gtest.h>

#include <string>

namespace testlib {

// True when the environment says CI=true.
bool InCI();

// True when the shell finds a program by that name on PATH.
bool HaveTool(const char* name);

} // namespace testlib

// Ends the test (or its SetUp): skipped, or failed under CI=true.
#define TESTLIB_MISSING_TOOL(reason)                                                  \
	do {                                                                              \
		const std::string testlibReason_ = (reason);                                  \
		if (::testlib::InCI())                                                        \
			FAIL() << testlibReason_ << " (CI=true: a missing tool fails the test)";  \
		GTEST_SKIP() << testlibReason_;                                               \
	} while (0)

#endif
