/*
 * Loads small add-ons with load_add_on and checks symbol lookup by kind, the life of image ids,
 * how a bare file name is resolved, and what a refused load returns and prints. The successful
 * cases use the add-on that defines answer_data and answer_function. The refusal table runs
 * load_add_on inside ErrorOutputOf, which points the process's standard error at a temporary file,
 * so the returned code and the printed reason are checked for the same call.
 */
#include <image.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ScratchHome.h"

namespace {

// Matches answer_function's C signature; the void pointer from get_image_symbol must be cast to
// this before it can be called.
typedef int (*answer_function_t)(const char*);

TEST(ImageTest, FindsTheAddOnsOwnFunctionsAndDataByKind)
{
	const image_id image = load_add_on(IMAGE_TEST_ANSWER);
	ASSERT_GT(image, 0);

	void* data = NULL;
	ASSERT_EQ(get_image_symbol(image, "answer_data", B_SYMBOL_TYPE_DATA, &data), B_OK);
	EXPECT_EQ(*static_cast<int*>(data), 7);
	void* text = NULL;
	ASSERT_EQ(get_image_symbol(image, "answer_function", B_SYMBOL_TYPE_TEXT, &text), B_OK);
	*static_cast<int*>(data) = 10;
	// strlen("abc") is 3 and the add-on adds the 10 just written through data, giving 13. With the
	// initial 7 it would be 10, so this shows that both pointers reach the same live image.
	EXPECT_EQ(reinterpret_cast<answer_function_t>(text)("abc"), 13);

	void* any = NULL;
	EXPECT_EQ(get_image_symbol(image, "answer_function", B_SYMBOL_TYPE_ANY, &any), B_OK);
	EXPECT_EQ(any, text);
	EXPECT_EQ(get_image_symbol(image, "answer_data", B_SYMBOL_TYPE_ANY, &any), B_OK);
	EXPECT_EQ(any, data);

	// Stays null through the refused lookups that follow: a failed lookup must leave the caller's
	// pointer as it was.
	void* wrong = NULL;
	EXPECT_EQ(get_image_symbol(image, "answer_function", B_SYMBOL_TYPE_DATA, &wrong),
		B_MISSING_SYMBOL);
	EXPECT_EQ(get_image_symbol(image, "answer_data", B_SYMBOL_TYPE_TEXT, &wrong),
		B_MISSING_SYMBOL);
	EXPECT_EQ(get_image_symbol(image, "no_such_symbol", B_SYMBOL_TYPE_ANY, &wrong),
		B_MISSING_SYMBOL);
	// The add-on calls strlen, but strlen is the C library's, not the add-on's.
	EXPECT_EQ(get_image_symbol(image, "strlen", B_SYMBOL_TYPE_ANY, &wrong), B_MISSING_SYMBOL);
	EXPECT_EQ(wrong, nullptr);
	EXPECT_EQ(get_image_symbol(image, NULL, B_SYMBOL_TYPE_ANY, &wrong), B_BAD_VALUE);
	EXPECT_EQ(get_image_symbol(image, "answer_data", B_SYMBOL_TYPE_ANY, NULL), B_BAD_VALUE);

	EXPECT_EQ(unload_add_on(image), B_OK);
	// The id is spent after one unload, so a second unload and a lookup through it are refused in
	// the same way as 0 and -1.
	EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
	EXPECT_EQ(get_image_symbol(image, "answer_data", B_SYMBOL_TYPE_ANY, &wrong),
		B_BAD_IMAGE_ID);
	EXPECT_EQ(unload_add_on(0), B_BAD_IMAGE_ID);
	EXPECT_EQ(unload_add_on(-1), B_BAD_IMAGE_ID);
}

// Each load is its own id; the file stays loaded until the last goes.
TEST(ImageTest, LoadingOneFileTwiceGivesTwoIdsOfOneImage)
{
	const image_id first = load_add_on(IMAGE_TEST_ANSWER);
	const image_id second = load_add_on(IMAGE_TEST_ANSWER);
	ASSERT_GT(first, 0);
	ASSERT_GT(second, 0);
	EXPECT_NE(first, second);
	void* data_first = NULL;
	void* data_second = NULL;
	ASSERT_EQ(get_image_symbol(first, "answer_data", B_SYMBOL_TYPE_DATA, &data_first), B_OK);
	ASSERT_EQ(unload_add_on(first), B_OK);
	ASSERT_EQ(get_image_symbol(second, "answer_data", B_SYMBOL_TYPE_DATA, &data_second),
		B_OK);
	// The first address was found before its id was unloaded. Equal addresses show that both ids
	// share one mapping, and the read after it works because the second id still keeps the file
	// loaded.
	EXPECT_EQ(data_first, data_second);
	EXPECT_EQ(*static_cast<int*>(data_second), *static_cast<int*>(data_first));
	EXPECT_EQ(unload_add_on(second), B_OK);
}

// A path without a slash names a file in the working folder, as every
// other path does, not a library on the loader's search path.
TEST(ImageTest, ARelativeNameIsAFileInTheWorkingFolder)
{
	const std::string dir = testlib::MakeScratchDir("relative-addon");
	const std::string copy = dir + "/answer";
	const std::string command = "cp '" IMAGE_TEST_ANSWER "' '" + copy + "'";
	ASSERT_EQ(system(command.c_str()), 0);
	char previous[4096];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	ASSERT_EQ(chdir(dir.c_str()), 0);
	const image_id image = load_add_on("answer");
	// The loader would find libc.so.6 on its search path, but the scratch folder has no such file;
	// success here would mean the bare name had been passed to the loader as it is.
	const image_id missing = load_add_on("libc.so.6");
	// The working folder belongs to the whole process, so it is put back before the results are
	// checked: a failed ASSERT returns at once and would skip this.
	ASSERT_EQ(chdir(previous), 0);
	ASSERT_GT(image, 0);
	EXPECT_EQ(missing, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(unload_add_on(image), B_OK);
}

// Standard error while the call runs, to check that the reason is told.
std::string ErrorOutputOf(const std::function<void()>& call)
{
	fflush(stderr);
	char name[] = "/tmp/image-test-stderr-XXXXXX";
	const int capture = mkstemp(name);
	// With its name gone the file lives on through the descriptor and disappears once that is
	// closed.
	unlink(name);
	const int saved = dup(STDERR_FILENO);
	dup2(capture, STDERR_FILENO);
	call();
	fflush(stderr);
	dup2(saved, STDERR_FILENO);
	close(saved);
	std::string text(4096, '\0');
	// Reads from offset 0 because the shared file offset stands behind the text just written. An
	// error gives -1, which max turns into an empty string; output beyond 4096 bytes is cut.
	text.resize(std::max<ssize_t>(0, pread(capture, text.data(), text.size(), 0)));
	close(capture);
	return text;
}

TEST(ImageTest, RefusalsSayWhyInBeOSCodes)
{
	const std::string dir = testlib::MakeScratchDir("bad-addons");
	const std::string text_file = dir + "/notes.txt";
	FILE* file = fopen(text_file.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not an image at all\n", file);
	fclose(file);

	struct Case {
		std::string path;
		status_t status;
		// A piece of the expected message, which must appear along with the "load_add_on: " prefix
		// and the path.
		const char* reason;
	};
	const Case cases[] = {
		{ dir + "/absent", B_ENTRY_NOT_FOUND, "No such file" },
		{ dir, B_NOT_AN_EXECUTABLE, "not a regular file" },
		{ text_file, B_NOT_AN_EXECUTABLE, "not an ELF image" },
		{ IMAGE_TEST_NEEDS_SYMBOL, B_MISSING_SYMBOL, "image_test_nowhere" },
		{ IMAGE_TEST_NEEDS_LIBRARY, B_MISSING_LIBRARY, "libimage_test_dependency" },
	};
	for (const Case& c : cases) {
		image_id image = 0;
		const std::string said = ErrorOutputOf([&] { image = load_add_on(c.path.c_str()); });
		EXPECT_EQ(image, c.status) << c.path;
		EXPECT_NE(said.find("load_add_on: " + c.path), std::string::npos) << said;
		EXPECT_NE(said.find(c.reason), std::string::npos) << said;
	}
	EXPECT_EQ(load_add_on(NULL), B_BAD_VALUE);
	EXPECT_EQ(load_add_on(""), B_BAD_VALUE);
}

} // namespace
