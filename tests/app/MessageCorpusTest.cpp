// Unflattening a fixed corpus of good and damaged messages: valid_* must
// be read and flatten back to the very same bytes, bad_* must be refused,
// crash_* (inputs the fuzzer once found) may go either way but must not
// harm, and whatever is read must flatten back to its bytes.
#include <DataIO.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> corpus_files()
{
	std::vector<std::string> names;
	DIR* dir = opendir(APP_CORPUS_DIR);
	while (dir != nullptr) {
		dirent* entry = readdir(dir);
		if (entry == nullptr)
			break;
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	if (dir != nullptr)
		closedir(dir);
	return names;
}

std::vector<char> read_file(const std::string& name)
{
	std::ifstream file(std::string(APP_CORPUS_DIR) + "/" + name, std::ios::binary);
	return std::vector<char>((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
}

TEST(MessageCorpus, EachFileIsRefusedOrReadBackExactly)
{
	std::vector<std::string> names = corpus_files();
	ASSERT_FALSE(names.empty()) << "no corpus in " APP_CORPUS_DIR;
	for (const std::string& name : names) {
		SCOPED_TRACE(name);
		std::vector<char> bytes = read_file(name);
		BMemoryIO stream(bytes.data(), bytes.size());
		BMessage message;
		status_t status = message.Unflatten(&stream);
		bool valid = name.rfind("valid_", 0) == 0;
		if (valid) {
			EXPECT_EQ(status, B_OK);
		} else if (name.rfind("bad_", 0) == 0) {
			EXPECT_NE(status, B_OK);
		}
		if (status != B_OK) {
			EXPECT_TRUE(message.IsEmpty());
			continue;
		}
		std::vector<char> again(size_t(message.FlattenedSize()));
		ASSERT_EQ(message.Flatten(again.data(), ssize_t(again.size())), B_OK);
		ASSERT_LE(again.size(), bytes.size());
		EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
		if (valid) {
			EXPECT_EQ(again.size(), bytes.size());
		}
		// Printing walks every item by its type: it must cope with any
		// content that was accepted.
		testing::internal::CaptureStdout();
		message.PrintToStream();
		EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
	}
}

} // namespace
