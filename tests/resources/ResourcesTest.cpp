// Application identity read back from an executable and a shared object
// that the build gave resources (app.rdef, lib.rdef).
#include "ScratchHome.h"

#include <AppFileInfo.h>
#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>

namespace {

// The pixels app.rdef and lib.rdef give their icons.
uint8 SourcePixel(int x, int y, int seed)
{
	// For seed 0 the pixels at (0,0), (4,1) and (2,3) get 0xff. The seed moves these diagonals, so
	// icons of one size with different seeds cannot pass for one another.
	if ((x + y + seed) % 5 == 0)
		return 0xff;
	// The sum wraps at 256: x 31, y 31, seed 2 gives 217 + 93 + 2 = 312, stored as 56.
	return uint8((x * 7 + y * 3 + seed) & 0xff);
}

// Counts the differing pixels and reports them in a single failure, since a check per pixel could
// print up to 1,024 of them for a large icon. The bitmap must be B_CMAP8 and at least size pixels
// wide and high, because the loops read size bytes from size rows.
void ExpectIcon(BBitmap& icon, int size, int seed, const char* what)
{
	const uint8* bits = static_cast<const uint8*>(icon.Bits());
	int wrong = 0;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			// Rows are stepped by BytesPerRow(), not by size, because a bitmap may pad its rows.
			if (bits[y * icon.BytesPerRow() + x] != SourcePixel(x, y, seed))
				wrong++;
		}
	}
	EXPECT_EQ(wrong, 0) << what << ": pixels differing from the source";
}

// A BRect includes its right and bottom edges, so 32 pixels run from 0 to 31.
BRect IconRect(int size)
{
	return BRect(0, 0, size - 1, size - 1);
}

} // namespace

TEST(AppFileInfoTest, ReadsTheIdentityOfAnExecutable)
{
	// The file is declared before the info that reads from it, so it is destroyed after it.
	BFile file(TEST_APP_PATH, B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);

	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-ResourcesApp");
	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags, uint32(B_EXCLUSIVE_LAUNCH | B_BACKGROUND_APP));

	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 1u);
	EXPECT_EQ(version.middle, 2u);
	EXPECT_EQ(version.minor, 3u);
	EXPECT_EQ(version.variety, uint32(B_APPV_BETA));
	EXPECT_EQ(version.internal, 4u);
	EXPECT_STREQ(version.short_info, "1.2.3");
	EXPECT_STREQ(version.long_info, "Resources test \"app\", long info");
	// The same struct is filled again, still holding the application's strings. The empty
	// long_info expected below therefore shows that the second call overwrites the old text and
	// does not just leave it alone.
	ASSERT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_OK);
	EXPECT_EQ(version.major, 5u);
	EXPECT_EQ(version.minor, 1u);
	EXPECT_EQ(version.variety, uint32(B_APPV_FINAL));
	EXPECT_STREQ(version.long_info, "");

	BMessage types;
	ASSERT_EQ(info.GetSupportedTypes(&types), B_OK);
	const char* type = nullptr;
	ASSERT_EQ(types.FindString("types", 0, &type), B_OK);
	EXPECT_STREQ(type, "text/plain");
	ASSERT_EQ(types.FindString("types", 1, &type), B_OK);
	EXPECT_STREQ(type, "application/x-vnd.test-Document");
	// A miss at index 2 shows that the list ends after the two types above.
	EXPECT_NE(types.FindString("types", 2, &type), B_OK);
	// The match ignores case: the list holds "text/plain".
	EXPECT_TRUE(info.IsSupportedType("TEXT/plain"));
	EXPECT_FALSE(info.IsSupportedType("text/html"));

	// The four icons carry the seeds 0 to 3. Both bitmaps are used twice, so a call that returned
	// B_OK without drawing would leave the earlier seed's pixels and fail the comparison.
	BBitmap large(IconRect(32), B_CMAP8), mini(IconRect(16), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&large, B_LARGE_ICON), B_OK);
	ExpectIcon(large, 32, 0, "large application icon");
	ASSERT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_OK);
	ExpectIcon(mini, 16, 1, "mini application icon");
	ASSERT_EQ(info.GetIconForType("application/x-vnd.test-Document", &large, B_LARGE_ICON), B_OK);
	ExpectIcon(large, 32, 2, "large type icon");
	ASSERT_EQ(info.GetIconForType("application/x-vnd.test-Document", &mini, B_MINI_ICON), B_OK);
	ExpectIcon(mini, 16, 3, "mini type icon");
	// A supported type that has no icon of its own is reported as missing. The application icon is
	// not given in its place.
	EXPECT_EQ(info.GetIconForType("text/plain", &large, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	// The bitmap has to match the size asked for; the icon is not scaled down to fit.
	EXPECT_EQ(info.GetIcon(&mini, B_LARGE_ICON), B_BAD_VALUE) << "a 16-pixel bitmap";
	EXPECT_EQ(info.GetIcon(nullptr, B_LARGE_ICON), B_BAD_VALUE);
}

TEST(AppFileInfoTest, ReadsTheIdentityOfASharedObject)
{
	BFile file(TEST_LIB_PATH, B_READ_ONLY);
	BAppFileInfo info(&file);
	ASSERT_EQ(info.InitCheck(), B_OK);
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(info.GetSignature(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-ResourcesLib");
	uint32 flags = 0;
	ASSERT_EQ(info.GetAppFlags(&flags), B_OK);
	EXPECT_EQ(flags, uint32(B_MULTIPLE_LAUNCH | B_ARGV_ONLY));
	version_info version;
	ASSERT_EQ(info.GetVersionInfo(&version, B_APP_VERSION_KIND), B_OK);
	EXPECT_EQ(version.variety, uint32(B_APPV_DEVELOPMENT));
	EXPECT_EQ(version.middle, 9u);
	// The two version kinds are looked up separately: the application version was found just
	// above, yet the system version is missing and is not filled from it.
	EXPECT_EQ(info.GetVersionInfo(&version, B_SYSTEM_VERSION_KIND), B_ENTRY_NOT_FOUND);
	BBitmap mini(IconRect(16), B_CMAP8), large(IconRect(32), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&mini, B_MINI_ICON), B_OK);
	ExpectIcon(mini, 16, 5, "mini icon of the shared object");
	// A lone mini icon is not enlarged to answer a request for the large one.
	EXPECT_EQ(info.GetIcon(&large, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	BMessage types;
	EXPECT_EQ(info.GetSupportedTypes(&types), B_ENTRY_NOT_FOUND);
}

TEST(ResourcesTest, ItemsAreFoundByIndexIdNameAndPointer)
{
	BFile file(TEST_APP_PATH, B_READ_ONLY);
	BResources resources(&file);
	ASSERT_EQ(resources.InitCheck(), B_OK);

	size_t size = 0;
	const void* byName = resources.LoadResource('MIMS', "BEOS:APP_SIG", &size);
	ASSERT_NE(byName, nullptr);
	// The stored string includes its terminating null: 35 characters and one more byte make 36.
	EXPECT_EQ(size, strlen("application/x-vnd.test-ResourcesApp") + 1);
	// Looking up by id must give the very pointer that the lookup by name gave, so an item has one
	// loaded copy however it is found.
	EXPECT_EQ(resources.LoadResource('MIMS', 1, &size), byName);
	EXPECT_EQ(resources.LoadResource('MIMS', 2, &size), nullptr);
	// Type and name must both match: the name exists, but under 'MIMS'.
	EXPECT_EQ(resources.LoadResource('APPF', "BEOS:APP_SIG", &size), nullptr);
	EXPECT_TRUE(resources.HasResource('ICON', "BEOS:L:application/x-vnd.test-Document"));
	EXPECT_TRUE(resources.HasResource('MICN', 101));
	EXPECT_FALSE(resources.HasResource('MICN', 103));

	char part[8] = {};
	// Offset 12 skips "application/" and the 7 bytes after it are "x-vnd.t". The eighth byte of
	// the zeroed buffer ends the string for the comparison.
	ASSERT_EQ(resources.ReadResource('MIMS', 1, part, 12, 7), B_OK);
	EXPECT_STREQ(part, "x-vnd.t");
	// An offset past the item's 36 bytes is an error, not a short read, and differs from the error
	// for a missing item.
	EXPECT_EQ(resources.ReadResource('MIMS', 1, part, 1000, 1), B_BAD_VALUE);
	EXPECT_EQ(resources.ReadResource('XXXX', 1, part, 0, 1), B_ENTRY_NOT_FOUND);

	// Every item once by index, each found again by its pointer.
	int icons = 0, items = 0;
	type_code type;
	int32 id;
	const char* name;
	// The index runs over all types together, and the loop ends at the first index that has no
	// item. The totals after it catch a listing that stops early or finds nothing.
	for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name, &size); i++) {
		items++;
		const void* data = resources.LoadResource(type, id, nullptr);
		type_code typeAgain;
		const char* nameAgain;
		// The pointer from LoadResource identifies the item. This overload takes the size before
		// the name, the reverse of the lookup by index, and accepts null for the values not
		// wanted.
		ASSERT_TRUE(resources.GetResourceInfo(data, &typeAgain, nullptr, nullptr, &nameAgain));
		EXPECT_EQ(typeAgain, type);
		EXPECT_STREQ(nameAgain, name);
		if (type == 'ICON' || type == 'MICN')
			icons++;
	}
	EXPECT_EQ(items, 8) << "signature, flags, version, types and four icons";
	EXPECT_EQ(icons, 4);
	// With a type given, the index counts within that type, so 1 is the second large icon. Its
	// 1,024 bytes are 32 by 32 pixels at one byte each.
	ASSERT_TRUE(resources.GetResourceInfo('ICON', 1, &id, &name, &size));
	EXPECT_EQ(id, 102);
	EXPECT_STREQ(name, "BEOS:L:application/x-vnd.test-Document");
	EXPECT_EQ(size, 1024u);
	EXPECT_FALSE(resources.GetResourceInfo('ICON', 2, &id, &name, &size));
	ASSERT_TRUE(resources.GetResourceInfo('MICN', "BEOS:M:STD_ICON", &id, &size));
	EXPECT_EQ(id, 101);
}

TEST(ResourcesTest, FilesWithoutResourcesGiveCleanErrors)
{
	std::string text = testlib::ScratchHome() + "/plain.txt";
	std::ofstream(text) << "no resources in here\n";
	// The second path is the running test program itself, so this test needs a test binary that
	// was built without resources.
	const struct {
		const char* what;
		std::string path;
	} files[] = {
		{ "a text file", text },
		{ "an executable without resources", "/proc/self/exe" },
	};
	for (const auto& test : files) {
		BFile file(test.path.c_str(), B_READ_ONLY);
		ASSERT_EQ(file.InitCheck(), B_OK) << test.what;
		BResources resources(&file);
		EXPECT_EQ(resources.InitCheck(), B_ENTRY_NOT_FOUND) << test.what;
		// A failed SetTo leaves an object that can still be queried and that answers as if it were
		// empty.
		EXPECT_FALSE(resources.HasResource('MIMS', 1));
		EXPECT_EQ(resources.LoadResource('MIMS', 1, nullptr), nullptr);

		BAppFileInfo info(&file);
		// BAppFileInfo accepts a file without resources; the lack shows up in the single getters
		// instead, as B_ENTRY_NOT_FOUND.
		EXPECT_EQ(info.InitCheck(), B_OK) << test.what;
		char signature[B_MIME_TYPE_LENGTH];
		EXPECT_EQ(info.GetSignature(signature), B_ENTRY_NOT_FOUND) << test.what;
		uint32 flags;
		EXPECT_EQ(info.GetAppFlags(&flags), B_ENTRY_NOT_FOUND);
	}
	// An object that was never set and one set to null report different errors.
	BResources unset;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.SetTo(nullptr), B_BAD_VALUE);
	BAppFileInfo none;
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_NE(none.GetSignature(signature), B_OK);
}
