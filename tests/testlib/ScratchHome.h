// ScratchHome - a private home for one test program.
//
// Linked into every test: before any test runs, HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and XDG_RUNTIME_DIR point
// into a fresh temporary folder (removed at exit), so no test touches the
// real user's files and test programs can run in parallel. The platform's
// bin folder of the build tree is put first on PATH.
#ifndef TESTLIB_SCRATCH_HOME_H
#define TESTLIB_SCRATCH_HOME_H

#include <string>

namespace testlib {

// The scratch folder of this test program (its HOME).
const std::string& ScratchHome();

// A new empty folder inside the scratch home, named after the tag.
std::string MakeScratchDir(const std::string& tag);

// Path of a program built into the build tree's bin folder.
std::string BuiltProgram(const std::string& name);

} // namespace testlib

#endif
