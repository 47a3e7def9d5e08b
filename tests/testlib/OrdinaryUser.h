// OrdinaryUser - checks that need a user whom permissions bind.
//
// Root passes every permission check, and CI runs as root. AsOrdinaryUser
// runs the checks in a forked child that first drops to uid and gid 65534
// (nobody), or, for a test that is not root, stays the test's own user.
// Failures in the child are printed as they happen and fail the test.
#ifndef TESTLIB_ORDINARY_USER_H
#define TESTLIB_ORDINARY_USER_H

#include <sys/types.h>

#include <functional>
#include <string>

namespace testlib {

// The user the checks run as: 65534 under root, else the test's own.
uid_t OrdinaryUserId();

// A new empty folder in the scratch home that the ordinary user owns and
// can reach (the scratch home itself becomes searchable, not readable).
std::string MakeOrdinaryUserDir(const std::string& tag);

// Runs the checks (gtest assertions) as the ordinary user in a forked
// child, waiting at most the given number of seconds for it.
void AsOrdinaryUser(const std::function<void()>& checks, int timeoutSeconds = 30);

} // namespace testlib

#endif
