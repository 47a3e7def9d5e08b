// BVolume and BVolumeRoster on the machine's real mounts, and on a ramfs
// (which keeps no xattrs) when the test may mount one.
#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include "MissingTool.h"
#include "ScratchHome.h"
#include "StorageTestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include <set>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

dev_t DeviceOf(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 ? st.st_dev : dev_t(-1);
}

TEST(VolumeTest, RosterListsEachDeviceOnce)
{
	BVolumeRoster roster;
	std::set<dev_t> seen;
	BVolume volume;
	status_t status;
	bool sawRoot = false;
	while ((status = roster.GetNextVolume(&volume)) == B_OK) {
		EXPECT_TRUE(seen.insert(volume.Device()).second) << "device listed twice: " << volume.Device();
		BDirectory root;
		ASSERT_EQ(B_OK, volume.GetRootDirectory(&root));
		node_ref rootNode;
		ASSERT_EQ(B_OK, root.GetNodeRef(&rootNode));
		EXPECT_EQ(volume.Device(), rootNode.device);
		sawRoot = sawRoot || volume.Device() == DeviceOf("/");
	}
	EXPECT_EQ(B_BAD_VALUE, status);
	EXPECT_EQ(B_BAD_VALUE, roster.GetNextVolume(&volume));
	EXPECT_TRUE(sawRoot);
	EXPECT_TRUE(seen.count(DeviceOf("/proc"))) << "every mount, virtual ones too";

	roster.Rewind();
	ASSERT_EQ(B_OK, roster.GetNextVolume(&volume));
	EXPECT_TRUE(seen.count(volume.Device()));
}

TEST(VolumeTest, BootVolumeHoldsHomeAndKeepsAttributes)
{
	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(B_OK, roster.GetBootVolume(&boot));
	EXPECT_EQ(DeviceOf(testlib::ScratchHome()), boot.Device());
	EXPECT_TRUE(boot.KnowsAttr());
	EXPECT_TRUE(boot.KnowsMime());
	EXPECT_FALSE(boot.KnowsQuery());
	EXPECT_TRUE(boot.IsPersistent());
	EXPECT_GT(boot.Capacity(), 0);
	EXPECT_GE(boot.Capacity(), boot.FreeBytes());
	char name[B_FILE_NAME_LENGTH] = {};
	ASSERT_EQ(B_OK, boot.GetName(name));
	EXPECT_NE('\0', name[0]);
	EXPECT_EQ(boot, BVolume(boot.Device()));

	BVolume proc(DeviceOf("/proc"));
	ASSERT_EQ(B_OK, proc.InitCheck());
	EXPECT_FALSE(proc.IsPersistent());
	EXPECT_NE(boot, proc);

	BVolume none(dev_t(-2));
	EXPECT_EQ(B_BAD_VALUE, none.InitCheck());
	EXPECT_FALSE(none.KnowsAttr());
	BDirectory dir;
	EXPECT_EQ(B_BAD_VALUE, none.GetRootDirectory(&dir));
}

std::string FileSystemType(const std::string& path)
{
	std::string command = "findmnt -n -o FSTYPE -T '" + path + "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	char line[256] = {};
	if (pipe == NULL)
		return "";
	if (fgets(line, sizeof(line), pipe) == NULL)
		line[0] = '\0';
	pclose(pipe);
	std::string type = line;
	while (!type.empty() && isspace(static_cast<unsigned char>(type.back())))
		type.pop_back();
	return type;
}

// sysfs answers the probe as a volume with attributes would (ENODATA),
// yet takes none: the kernel's own file systems are known by their type.
TEST(VolumeTest, PseudoFileSystemsKeepNoAttributes)
{
	std::vector<std::string> folders = {"/proc", "/sys", "/sys/class", "/proc/self"};
	for (const char* path : {"/dev", "/dev/pts", "/sys/fs/cgroup", "/sys/kernel/debug"}) {
		std::string type = FileSystemType(path);
		if (type == "devtmpfs" || type == "devpts" || type == "cgroup2" || type == "debugfs")
			folders.push_back(path);
	}
	for (const std::string& folder : folders) {
		BVolume volume(DeviceOf(folder));
		ASSERT_EQ(B_OK, volume.InitCheck()) << folder;
		EXPECT_FALSE(volume.KnowsAttr()) << folder;
		EXPECT_FALSE(volume.KnowsMime()) << folder;
		EXPECT_FALSE(volume.IsPersistent()) << folder;
	}
}

// "/" has no folder name of its own: its volume is called by the file
// system's label, or else "root", never "." or a device's name.
TEST(VolumeTest, TheRootVolumeHasAName)
{
	std::string label;
	int fd = open("/", O_RDONLY | O_DIRECTORY);
	char text[FSLABEL_MAX + 1] = {};
	if (fd >= 0 && ioctl(fd, FS_IOC_GETFSLABEL, text) == 0)
		label = text;
	if (fd >= 0)
		close(fd);
	BVolume root(DeviceOf("/"));
	char name[B_FILE_NAME_LENGTH] = {};
	ASSERT_EQ(B_OK, root.GetName(name));
	if (label.empty())
		EXPECT_STREQ("root", name);
	else
		EXPECT_EQ(label, name);
}

// Mounts a ramfs for the test and unmounts it afterwards.
class RamfsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fPoint = testlib::MakeScratchDir("ramfs");
		if (!RunningAsRoot())
			GTEST_SKIP() << "not root: cannot mount a ramfs";
		if (mount("none", fPoint.c_str(), "ramfs", 0, NULL) != 0)
			GTEST_SKIP() << "mounting a ramfs failed: " << strerror(errno);
		fMounted = true;
	}
	void TearDown() override
	{
		if (fMounted)
			umount2(fPoint.c_str(), MNT_DETACH);
	}
	std::string fPoint;
	bool fMounted = false;
};

TEST_F(RamfsTest, AVolumeWithoutAttributes)
{
	BVolume volume(DeviceOf(fPoint));
	ASSERT_EQ(B_OK, volume.InitCheck());
	EXPECT_FALSE(volume.KnowsAttr());
	char volumeName[B_FILE_NAME_LENGTH] = {};
	ASSERT_EQ(B_OK, volume.GetName(volumeName));
	EXPECT_EQ(fPoint.substr(fPoint.rfind('/') + 1), volumeName) << "named by its mount point";
	EXPECT_FALSE(volume.IsPersistent());
	BDirectory root;
	ASSERT_EQ(B_OK, volume.GetRootDirectory(&root));
	EXPECT_TRUE(root.IsRootDirectory());

	WriteFile(fPoint + "/file");
	BNode node((fPoint + "/file").c_str());
	ASSERT_EQ(B_OK, node.InitCheck());
	EXPECT_EQ(B_UNSUPPORTED, node.WriteAttr("a", B_RAW_TYPE, 0, "x", 1));
	char buffer[4];
	EXPECT_EQ(B_UNSUPPORTED, node.ReadAttr("a", B_RAW_TYPE, 0, buffer, 4));
	char name[B_ATTR_NAME_LENGTH];
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.GetNextAttrName(name)) << "simply no attributes";

	BVolumeRoster roster;
	BVolume listed;
	bool found = false;
	while (roster.GetNextVolume(&listed) == B_OK)
		found = found || listed == volume;
	EXPECT_TRUE(found);
}

// What was listed once is not taken for the mounts of later: a volume
// mounted after a listing is found at once, and gone once it is unmounted.
// Volumes are told by their root folder: a device number freed by the
// unmount can go at once to a volume that a test beside this one mounts.
TEST(VolumeTest, MountsMadeAfterAListingAreSeenAtOnce)
{
	std::string point = testlib::MakeScratchDir("late ramfs");
	if (!RunningAsRoot())
		GTEST_SKIP() << "not root: cannot mount a ramfs";
	auto listed = [] {
		std::set<std::string> roots;
		BVolumeRoster roster;
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK) {
			BDirectory root;
			BEntry entry;
			BPath path;
			if (volume.GetRootDirectory(&root) == B_OK && root.GetEntry(&entry) == B_OK
				&& entry.GetPath(&path) == B_OK)
				roots.insert(path.Path());
		}
		return roots;
	};
	const std::set<std::string> before = listed();
	ASSERT_FALSE(before.empty());
	ASSERT_EQ(0, mount("none", point.c_str(), "ramfs", 0, NULL)) << strerror(errno);
	const dev_t device = DeviceOf(point);
	EXPECT_EQ(0u, before.count(point));
	EXPECT_EQ(1u, listed().count(point));
	BVolume mounted(device);
	EXPECT_EQ(B_OK, mounted.InitCheck());
	EXPECT_FALSE(mounted.KnowsAttr());
	ASSERT_EQ(0, umount2(point.c_str(), MNT_DETACH)) << strerror(errno);
	EXPECT_EQ(0u, listed().count(point));
}

// A small ext4 volume with a label, in a file mounted through a loop
// device, when the test may make one.
class Ext4Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string folder = testlib::MakeScratchDir("ext4");
		fImage = folder + "/image";
		fPoint = folder + "/point";
		mkdir(fPoint.c_str(), 0755);
		if (!RunningAsRoot())
			GTEST_SKIP() << "not root: cannot mount a volume";
		if (!testlib::HaveTool("mkfs.ext4"))
			TESTLIB_MISSING_TOOL("mkfs.ext4 (package e2fsprogs) is not installed");
		std::string make = "truncate -s 8M '" + fImage + "' && mkfs.ext4 -q -F -b 4096 -L 'Work Disk' '"
			+ fImage + "' 2>&1";
		ASSERT_EQ(0, system(make.c_str()));
		if (system(("mount -o loop '" + fImage + "' '" + fPoint + "' 2>/dev/null").c_str()) != 0)
			GTEST_SKIP() << "no loop device to mount the volume on";
		fMounted = true;
	}
	void TearDown() override
	{
		if (fMounted)
			umount2(fPoint.c_str(), MNT_DETACH);
	}
	std::string fImage;
	std::string fPoint;
	bool fMounted = false;
};

// ext4 keeps a node's attributes in one block: a value past it is too
// large for the volume, said so while the disk has room; only a full disk
// is full.
TEST_F(Ext4Test, TooLargeForTheVolumeIsNotFull)
{
	BVolume volume(DeviceOf(fPoint));
	char name[B_FILE_NAME_LENGTH] = {};
	ASSERT_EQ(B_OK, volume.GetName(name));
	EXPECT_STREQ("Work Disk", name) << "named by its label";

	WriteFile(fPoint + "/file");
	WriteFile(fPoint + "/other");
	BNode node((fPoint + "/file").c_str());
	std::string block(3000, 'b');
	std::string beyond(5000, 'x');
	EXPECT_EQ(ssize_t(block.size()), node.WriteAttr("fits", B_RAW_TYPE, 0, block.data(), block.size()));
	EXPECT_EQ(B_FILE_TOO_LARGE, node.WriteAttr("large", B_RAW_TYPE, 0, beyond.data(), beyond.size()));

	ASSERT_NE(0, system(("dd if=/dev/zero of='" + fPoint + "/fill' bs=4k 2>/dev/null").c_str()))
		<< "the volume is full";
	BNode other((fPoint + "/other").c_str());
	EXPECT_EQ(B_DEVICE_FULL, other.WriteAttr("needs a block", B_RAW_TYPE, 0, block.data(), block.size()));
}

} // namespace
