// Node monitoring on real folders: each kind of notice with its fields,
// moves between watched and unwatched folders, a folder filling with
// 10,000 entries, watches that end, mounts.
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Directory.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <NodeMonitor.h>
#include <Trash.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include "ScratchHome.h"
#include "StorageTestSupport.h"
#include "storage/RefResolver.h"

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace storage_test;

namespace {

// Registers loopers as targets of watch_node, changes scratch folders with plain system calls and
// checks the notices that come back. The looper's thread appends notices to a list under a lock,
// and the test's thread consumes them in order through one cursor, waiting 20 seconds at most
// unless told otherwise. The order of steps matters: a watch has to exist before the change it
// should report, and the inode of something about to be removed has to be read first. That nothing
// more was reported is mostly shown by making a marker entry last and looking at what came before
// its notice.
constexpr auto kPatience = std::chrono::seconds(20);

// Through the kit, as a client has one: the team then knows the folder
// (a folder it never heard of is looked for by a walk of the volume, which
// pauses after one that found nothing).
node_ref NodeOf(const std::string& path)
{
	struct stat st = {};
	// lstat keeps a symbolic link a link: it gives the link's own inode, and a link to a folder
	// goes to the BEntry branch instead of being opened as the folder it points to.
	lstat(path.c_str(), &st);
	node_ref node(st.st_dev, st.st_ino);
	if (S_ISDIR(st.st_mode))
		BDirectory(path.c_str()).GetNodeRef(&node);
	else
		BEntry(path.c_str()).GetNodeRef(&node);
	return node;
}

// A looper that keeps every notice it gets, for the test's thread to
// wait on.
class NoticeLog : public BLooper {
public:
	// The looper's thread starts in the constructor, so a new log can be given to watch_node at
	// once. From then on it is ended through Quit(), not by delete.
	NoticeLog() : BLooper("notice log") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_NODE_MONITOR)
			return BLooper::MessageReceived(message);
		// This runs in the looper's thread while the test's thread may be scanning the same list,
		// hence the lock around the append.
		std::lock_guard<std::mutex> lock(fLock);
		// A copy is stored because the looper disposes of the message it dispatched once this
		// handler returns.
		fNotices.push_back(*message);
		fChanged.notify_all();
	}

	// The first notice not taken yet that matches; fails the test saying
	// what it waited for when none comes in time. Notices before it are
	// taken too, and returned in skipped.
	BMessage WaitFor(const std::string& what, const std::function<bool(const BMessage&)>& matches,
		std::vector<BMessage>* skipped = NULL)
	{
		std::unique_lock<std::mutex> lock(fLock);
		// Kept outside the predicate so that each wakeup goes on where the last scan stopped. With
		// fTaken at 2 and a match at index 4, skipped receives notices 2 and 3 and fTaken becomes
		// 5.
		size_t at = fTaken;
		// The predicate is tried before any sleeping, so a notice that came earlier is found at
		// once. The matcher runs with fLock held and therefore must not call back into the log.
		bool found = fChanged.wait_for(lock, kPatience, [&] {
			for (; at < fNotices.size(); at++) {
				if (matches(fNotices[at]))
					return true;
			}
			return false;
		});
		EXPECT_TRUE(found) << "no notice came: " << what;
		// On a timeout the cursor stays where it was, so a later wait looks at the same notices
		// again, and skipped keeps what the caller had in it. The empty message makes the caller's
		// field checks fail instead of crash.
		if (!found)
			return BMessage();
		if (skipped != NULL)
			skipped->assign(fNotices.begin() + fTaken, fNotices.begin() + at);
		// Moving past the match also drops everything before it. Waits therefore have to be
		// written in the order the notices are expected.
		fTaken = at + 1;
		return fNotices[at];
	}

	// Waits for count notices in all (taken or not); returns them all.
	std::vector<BMessage> WaitForCount(size_t count, std::chrono::seconds patience = kPatience)
	{
		std::unique_lock<std::mutex> lock(fLock);
		// The outcome of the wait is ignored: after a timeout the caller gets the shorter list and
		// judges it itself. The cursor does not move.
		fChanged.wait_for(lock, patience, [&] { return fNotices.size() >= count; });
		return fNotices;
	}

	// Notices not taken yet.
	std::vector<BMessage> Untaken()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> rest(fNotices.begin() + fTaken, fNotices.end());
		// Takes what it returns, so a second call gives just the notices that came in between. It
		// does not wait: what is still on its way is not in the result.
		fTaken = fNotices.size();
		return rest;
	}

	// Call with the looper locked, as BLooper::Quit demands. The watches are ended first, while
	// the looper is still a valid target, since BLooper::Quit ends the thread and deletes the
	// object.
	void Quit() override
	{
		stop_watching(this);
		BLooper::Quit();
	}

private:
	// Guards fNotices and fTaken, which the looper's thread and the test's thread share.
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fNotices;
	// Index of the first notice not taken yet, from 0 to fNotices.size(). Entries stay in the list
	// after they are taken, which is why WaitForCount can count them all.
	size_t fTaken = 0;
};

int32 Int32(const BMessage& m, const char* field)
{
	// The status of the find is dropped, so a missing field shows only as a value the caller did
	// not expect.
	int32 value = -1;
	m.FindInt32(field, &value);
	return value;
}

int64 Int64(const BMessage& m, const char* field)
{
	int64 value = -1;
	m.FindInt64(field, &value);
	return value;
}

// Writes the attribute past the kit, straight to the file system and without a type header, as
// another program would. A failed assertion returns from this helper alone; the calling test goes
// on with the failure recorded.
void SetXattrOn(const std::string& path, const std::string& name, const std::string& value)
{
	ASSERT_EQ(0, setxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0))
		<< strerror(errno);
}

int32 Opcode(const BMessage& m)
{
	return Int32(m, "opcode");
}

// The field is a parameter because notices also carry names under "from name" and "attr". A
// missing field gives an empty string, and the result is a copy that outlives the message.
std::string Name(const BMessage& m, const char* field = "name")
{
	const char* name = NULL;
	return m.FindString(field, &name) == B_OK ? name : "";
}

std::function<bool(const BMessage&)> Is(int32 opcode, const std::string& name = "")
{
	// Captured by value, because the returned function is used after the parameters are gone. An
	// empty name accepts any notice with the opcode.
	return [=](const BMessage& m) { return Opcode(m) == opcode && (name.empty() || Name(m) == name); };
}

// Text for failure messages. A notice with no "name" field, such as one for an attribute, appears
// with a blank after its opcode; an empty list gives an empty text.
std::string Describe(const std::vector<BMessage>& notices)
{
	std::string text;
	for (const BMessage& m : notices)
		text += "[opcode " + std::to_string(Opcode(m)) + " " + Name(m) + "]";
	return text;
}

class NodeMonitorTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The folder is named after the running test, which keeps the tests' files apart.
		fRoot = testlib::MakeScratchDir(
			::testing::UnitTest::GetInstance()->current_test_info()->name());
		// Made with new because a looper deletes itself when it quits; TearDown must not delete it
		// as well.
		fLog = new NoticeLog;
	}
	void TearDown() override
	{
		// Quit needs the looper's lock, and Lock() fails if the looper is already gone.
		if (fLog->Lock())
			fLog->Quit();
	}

	// Makes one level only, so a parent has to be made first: "parent" before "parent/shown".
	std::string Folder(const std::string& name)
	{
		std::string path = fRoot + "/" + name;
		mkdir(path.c_str(), 0755);
		return path;
	}

	void Watch(const std::string& path, uint32 flags)
	{
		// The watch is set on the device and inode, not on the path, so it stays with the node
		// when the tests rename it.
		node_ref node = NodeOf(path);
		ASSERT_EQ(B_OK, watch_node(&node, flags, fLog)) << path;
	}

	// A marker: creates an entry in a folder watched for it and waits for
	// its notice, so that whatever came before it has arrived too.
	std::vector<BMessage> UntilMarker(const std::string& markerFolder, const std::string& name)
	{
		// The folder must already be watched by fLog with B_WATCH_DIRECTORY, and the name must be
		// new in it, or the wait below would match nothing or an older notice.
		WriteFile(markerFolder + "/" + name);
		std::vector<BMessage> before;
		// What is returned is everything not taken before the marker, including notices that
		// earlier steps of the test left behind.
		fLog->WaitFor("the marker " + name, Is(B_ENTRY_CREATED, name), &before);
		return before;
	}

	std::string fRoot;
	NoticeLog* fLog;
};

TEST_F(NodeMonitorTest, EntriesCreatedAndRemovedCarryTheirNodes)
{
	std::string folder = Folder("watched");
	node_ref dir = NodeOf(folder);
	Watch(folder, B_WATCH_DIRECTORY);

	// The same order as the changes below, for creation and for removal. WaitFor discards what it
	// skips, so another order would lose notices.
	const char* names[] = {"plain file", "sub folder", "link"};
	WriteFile(folder + "/plain file");
	mkdir((folder + "/sub folder").c_str(), 0755);
	ASSERT_EQ(0, symlink("plain file", (folder + "/link").c_str()));
	for (const char* name : names) {
		BMessage m = fLog->WaitFor(std::string("created ") + name, Is(B_ENTRY_CREATED, name));
		// For "link" this is the inode of the link itself, not that of "plain file", so the check
		// also shows that the monitor does not follow links.
		node_ref entry = NodeOf(folder + "/" + name);
		EXPECT_EQ(int32(dir.device), Int32(m, "device"));
		EXPECT_EQ(int64(dir.node), Int64(m, "directory"));
		EXPECT_EQ(int64(entry.node), Int64(m, "node")) << name;
	}

	// Collected before the removals, as the paths lead to no inode afterwards.
	std::vector<int64> nodes;
	for (const char* name : names)
		nodes.push_back(NodeOf(folder + "/" + name).node);
	unlink((folder + "/plain file").c_str());
	rmdir((folder + "/sub folder").c_str());
	unlink((folder + "/link").c_str());
	for (size_t i = 0; i < 3; i++) {
		BMessage m = fLog->WaitFor(std::string("removed ") + names[i], Is(B_ENTRY_REMOVED, names[i]));
		EXPECT_EQ(int32(dir.device), Int32(m, "device"));
		EXPECT_EQ(int64(dir.node), Int64(m, "directory"));
		EXPECT_EQ(nodes[i], Int64(m, "node")) << names[i];
	}
}

TEST_F(NodeMonitorTest, EntriesPresentBeforeTheWatchAreKnownWhenRemoved)
{
	std::string folder = Folder("watched");
	for (int i = 0; i < 50; i++)
		WriteFile(folder + "/old " + std::to_string(i));
	// Read while the file exists. When the removal is reported the name no longer leads to an
	// inode, so the monitor must have learnt the nodes of the 50 old entries by itself.
	int64 node = NodeOf(folder + "/old 7").node;
	Watch(folder, B_WATCH_DIRECTORY);
	unlink((folder + "/old 7").c_str());
	BMessage m = fLog->WaitFor("removed old 7", Is(B_ENTRY_REMOVED, "old 7"));
	EXPECT_EQ(node, Int64(m, "node"));
}

TEST_F(NodeMonitorTest, MovesWithinAndBetweenWatchedFoldersAreOneNoticeEach)
{
	std::string a = Folder("a"), b = Folder("b");
	node_ref aNode = NodeOf(a), bNode = NodeOf(b);
	WriteFile(a + "/x");
	// A rename keeps the inode, so this one number has to appear in all three notices.
	int64 x = NodeOf(a + "/x").node;
	Watch(a, B_WATCH_DIRECTORY);
	Watch(b, B_WATCH_DIRECTORY);

	// The moves form a chain: x becomes renamed within a, then moved in b, then back in a. Each
	// starts from the path where the one before ended, so their order cannot be changed.
	struct Move {
		std::string from, to;
		node_ref fromDir, toDir;
		const char* fromName;
		const char* toName;
	} moves[] = {
		{a + "/x", a + "/renamed", aNode, aNode, "x", "renamed"},
		{a + "/renamed", b + "/moved", aNode, bNode, "renamed", "moved"},
		{b + "/moved", a + "/back", bNode, aNode, "moved", "back"},
	};
	for (const Move& move : moves) {
		ASSERT_EQ(0, rename(move.from.c_str(), move.to.c_str()));
		std::vector<BMessage> before;
		BMessage m = fLog->WaitFor(std::string("moved to ") + move.toName,
			Is(B_ENTRY_MOVED, move.toName), &before);
		// A move told as a removal and a creation, or a second notice for the previous move, would
		// show up here.
		EXPECT_TRUE(before.empty()) << Describe(before);
		EXPECT_EQ(int32(aNode.device), Int32(m, "device"));
		EXPECT_EQ(int64(move.fromDir.node), Int64(m, "from directory"));
		EXPECT_EQ(int64(move.toDir.node), Int64(m, "to directory"));
		EXPECT_EQ(x, Int64(m, "node"));
		EXPECT_EQ(move.fromName, Name(m, "from name"));
		// Built from the notice's own fields, to show that they are enough for a client to find
		// the entry's new path.
		entry_ref ref(Int32(m, "device"), Int64(m, "to directory"), move.toName);
		EXPECT_EQ(move.to, std::string(BPath(&ref).Path()));
	}
	// The loop sees a surplus notice only when the next move is waited for; the marker does the
	// same for the last move.
	std::vector<BMessage> extra = UntilMarker(b, "marker");
	EXPECT_TRUE(extra.empty()) << "one notice per move, to a target watching both: "
		<< Describe(extra);
}

TEST_F(NodeMonitorTest, RenameOntoAnExistingNameRemovesTheOldEntry)
{
	std::string a = Folder("a");
	WriteFile(a + "/new");
	WriteFile(a + "/old");
	// Both are read before the rename, since afterwards "old" leads to the inode that "new" had.
	int64 oldNode = NodeOf(a + "/old").node, newNode = NodeOf(a + "/new").node;
	Watch(a, B_WATCH_DIRECTORY);
	ASSERT_EQ(0, rename((a + "/new").c_str(), (a + "/old").c_str()));
	// This wait also fixes the order. If the move were told first, it would be skipped here and
	// the wait for it below would time out.
	BMessage removed = fLog->WaitFor("the replaced entry removed", Is(B_ENTRY_REMOVED, "old"));
	EXPECT_EQ(oldNode, Int64(removed, "node"));
	BMessage moved = fLog->WaitFor("the rename", Is(B_ENTRY_MOVED, "old"));
	EXPECT_EQ(newNode, Int64(moved, "node"));
}

TEST_F(NodeMonitorTest, MovesToAndFromUnwatchedFolders)
{
	std::string watched = Folder("watched"), elsewhere = Folder("elsewhere");
	node_ref elsewhereNode = NodeOf(elsewhere);
	WriteFile(watched + "/leaves");
	WriteFile(watched + "/followed");
	WriteFile(elsewhere + "/arrives");
	int64 leaves = NodeOf(watched + "/leaves").node;
	Watch(watched, B_WATCH_DIRECTORY);
	// A node watched for its name is followed wherever it goes.
	Watch(watched + "/followed", B_WATCH_NAME);

	// The target does not watch the folder the file goes to, so a removal is expected instead of a
	// move. The next step is the reverse: a file from an unwatched folder is a creation.
	ASSERT_EQ(0, rename((watched + "/leaves").c_str(), (elsewhere + "/leaves").c_str()));
	BMessage gone = fLog->WaitFor("leaves removed", Is(B_ENTRY_REMOVED, "leaves"));
	EXPECT_EQ(leaves, Int64(gone, "node"));

	ASSERT_EQ(0, rename((elsewhere + "/arrives").c_str(), (watched + "/arrives").c_str()));
	BMessage came = fLog->WaitFor("arrives created", Is(B_ENTRY_CREATED, "arrives"));
	EXPECT_EQ(int64(NodeOf(watched + "/arrives").node), Int64(came, "node"));

	ASSERT_EQ(0, rename((watched + "/followed").c_str(), (elsewhere + "/went").c_str()));
	std::vector<BMessage> before;
	BMessage moved = fLog->WaitFor("followed moved", Is(B_ENTRY_MOVED, "went"), &before);
	// The watched folder loses an entry here too, but the target must not also get the
	// B_ENTRY_REMOVED that "leaves" caused.
	EXPECT_TRUE(before.empty()) << Describe(before);
	EXPECT_EQ(int64(elsewhereNode.node), Int64(moved, "to directory"));
	EXPECT_EQ(int64(NodeOf(watched).node), Int64(moved, "from directory"));
	EXPECT_EQ("followed", Name(moved, "from name"));
	std::vector<BMessage> extra = UntilMarker(watched, "marker");
	EXPECT_TRUE(extra.empty()) << "the folder's watcher and the node's are one target: "
		<< Describe(extra);
}

TEST_F(NodeMonitorTest, AWatchedFolderRenamedMovedAwayAndRemoved)
{
	std::string parent = Folder("parent"), trash = Folder("trash");
	std::string folder = Folder("parent/shown");
	node_ref node = NodeOf(folder), parentNode = NodeOf(parent);
	// B_WATCH_NAME reports what happens to the folder itself, B_WATCH_DIRECTORY what happens to
	// its entries. The parent and "trash" are not watched at all.
	Watch(folder, B_WATCH_NAME | B_WATCH_DIRECTORY);

	ASSERT_EQ(0, rename(folder.c_str(), (parent + "/renamed").c_str()));
	BMessage renamed = fLog->WaitFor("the rename", Is(B_ENTRY_MOVED, "renamed"));
	EXPECT_EQ(int64(node.node), Int64(renamed, "node"));
	EXPECT_EQ(int64(parentNode.node), Int64(renamed, "from directory"));
	EXPECT_EQ(int64(parentNode.node), Int64(renamed, "to directory"));
	// What a ref to it carries to another team: a path that team can use.
	BString known;
	ASSERT_EQ(B_OK, be::storage::ref_known_directory_path(node.device, node.node, &known));
	EXPECT_EQ(parent + "/renamed", known.String());
	// No entry of this name exists yet: the path has to come from the folder's node and the name
	// alone.
	entry_ref inside(node.device, node.node, "inside");
	EXPECT_EQ(parent + "/renamed/inside", std::string(BPath(&inside).Path()));

	ASSERT_EQ(0, rename((parent + "/renamed").c_str(), (trash + "/shown").c_str()));
	BMessage trashed = fLog->WaitFor("the move away", Is(B_ENTRY_MOVED, "shown"));
	EXPECT_EQ(int64(NodeOf(trash).node), Int64(trashed, "to directory"));
	EXPECT_EQ(int64(parentNode.node), Int64(trashed, "from directory"));
	// The notice is enough to find the folder again.
	entry_ref now(Int32(trashed, "device"), Int64(trashed, "to directory"), "shown");
	EXPECT_EQ(trash + "/shown", std::string(BPath(&now).Path()));

	// The folder still reports its entries where it is now.
	WriteFile(trash + "/shown/inside");
	fLog->WaitFor("an entry made in the moved folder", Is(B_ENTRY_CREATED, "inside"));
	// Needed for the rmdir below, which succeeds only on an empty folder.
	unlink((trash + "/shown/inside").c_str());
	fLog->WaitFor("its removal", Is(B_ENTRY_REMOVED, "inside"));

	ASSERT_EQ(0, rmdir((trash + "/shown").c_str()));
	BMessage removed = fLog->WaitFor("the folder removed", Is(B_ENTRY_REMOVED, "shown"));
	EXPECT_EQ(int64(node.node), Int64(removed, "node"));
	// The removal names the folder it had been moved to, not the one it was in when the watch
	// began.
	EXPECT_EQ(int64(NodeOf(trash).node), Int64(removed, "directory"));
}

TEST_F(NodeMonitorTest, AFolderMovedToTheTrashIsSeenGoingThere)
{
	std::string folder = Folder("to trash");
	node_ref node = NodeOf(folder);
	Watch(folder, B_WATCH_NAME | B_WATCH_DIRECTORY);
	entry_ref ref, trashed;
	ASSERT_EQ(B_OK, get_ref_for_path(folder.c_str(), &ref));
	ASSERT_EQ(B_OK, move_to_trash(&ref, &trashed));
	// No name is asked for, because the entry's name in the trash is whatever move_to_trash
	// reports in trashed; the notice is compared with that below.
	BMessage moved = fLog->WaitFor("the move into the trash", Is(B_ENTRY_MOVED));
	EXPECT_EQ(int64(node.node), Int64(moved, "node"));
	EXPECT_EQ(int64(trashed.directory), Int64(moved, "to directory"));
	EXPECT_EQ(trashed.name, Name(moved));
	BPath trash;
	ASSERT_EQ(B_OK, find_directory(B_TRASH_DIRECTORY, &trash));
	entry_ref there(Int32(moved, "device"), Int64(moved, "to directory"), Name(moved).c_str());
	EXPECT_EQ(std::string(trash.Path()) + "/" + trashed.name, std::string(BPath(&there).Path()));
}

TEST_F(NodeMonitorTest, StatAndAttributeChangesAreToldApart)
{
	std::string folder = Folder("f");
	std::string file = folder + "/file";
	WriteFile(file);
	BNode node(file.c_str());
	// Written before the watch begins, so that the node already has an attribute that must not be
	// reported when others change.
	ASSERT_EQ(4, node.WriteAttr("unchanged", B_INT32_TYPE, 0, "abcd", 4));
	node_ref ref = NodeOf(file);
	Watch(file, B_WATCH_STAT | B_WATCH_ATTR);

	ASSERT_EQ(0, chmod(file.c_str(), 0600));
	std::vector<BMessage> before;
	BMessage stat = fLog->WaitFor("stat changed by chmod", Is(B_STAT_CHANGED), &before);
	EXPECT_EQ(int32(ref.device), Int32(stat, "device"));
	EXPECT_EQ(int64(ref.node), Int64(stat, "node"));
	// A chmod has to come as a stat change alone, with no attribute notice ahead of it.
	EXPECT_TRUE(before.empty()) << Describe(before);

	const char pinfo[] = "position";
	// The size counts the terminating zero: 8 letters and 1 make 9 bytes.
	ASSERT_EQ(int(sizeof(pinfo)), node.WriteAttr("_trk/pinfo_le", B_RAW_TYPE, 0, pinfo, sizeof(pinfo)));
	BMessage attr = fLog->WaitFor("attribute written", Is(B_ATTR_CHANGED), &before);
	EXPECT_EQ("_trk/pinfo_le", Name(attr, "attr"));
	EXPECT_EQ(int64(ref.node), Int64(attr, "node"));
	EXPECT_TRUE(before.empty()) << Describe(before);

	ASSERT_EQ(B_OK, node.RemoveAttr("_trk/pinfo_le"));
	attr = fLog->WaitFor("attribute removed", Is(B_ATTR_CHANGED), &before);
	EXPECT_EQ("_trk/pinfo_le", Name(attr, "attr"));

	WriteFile(file, "new contents");
	fLog->WaitFor("stat changed by a write", Is(B_STAT_CHANGED));
	std::vector<BMessage> rest = fLog->Untaken();
	// One write may cause several stat notices, so what is left over is checked for attribute
	// notices only.
	for (const BMessage& m : rest)
		EXPECT_NE(B_ATTR_CHANGED, Opcode(m)) << "a write changes no attribute";
}

TEST_F(NodeMonitorTest, AnEntrysAttributesAreFollowedBetweenWatchedFolders)
{
	std::string a = Folder("a"), b = Folder("b");
	WriteFile(a + "/icon");
	node_ref icon = NodeOf(a + "/icon");
	Watch(a, B_WATCH_DIRECTORY);
	Watch(b, B_WATCH_DIRECTORY);
	Watch(a + "/icon", B_WATCH_ATTR);
	// The xattr on disk is "user._trk/pinfo_le"; the notice is expected to give the name without
	// the prefix.
	SetXattrOn(a + "/icon", "_trk/pinfo_le", "in a");
	BMessage changed = fLog->WaitFor("the attribute written in a", Is(B_ATTR_CHANGED));
	EXPECT_EQ("_trk/pinfo_le", Name(changed, "attr"));
	EXPECT_EQ(int64(icon.node), Int64(changed, "node"));

	ASSERT_EQ(0, rename((a + "/icon").c_str(), (b + "/moved icon").c_str()));
	// Waiting for the move first makes sure that the monitor has handled it before the attribute
	// is written in the new folder.
	fLog->WaitFor("the move", Is(B_ENTRY_MOVED, "moved icon"));
	SetXattrOn(b + "/moved icon", "_trk/pinfo_le", "in b");
	changed = fLog->WaitFor("the attribute written in b", Is(B_ATTR_CHANGED));
	EXPECT_EQ("_trk/pinfo_le", Name(changed, "attr"));
	EXPECT_EQ(int64(icon.node), Int64(changed, "node"));

	// A sibling's changes are no news to the entry's watcher.
	WriteFile(b + "/sibling");
	SetXattrOn(b + "/sibling", "_trk/pinfo_le", "not watched");
	// The list is not empty, since making the sibling is news to the watcher of b. Hence the loop
	// looks for the attribute opcode only.
	std::vector<BMessage> before = UntilMarker(b, "marker");
	for (const BMessage& m : before)
		EXPECT_NE(B_ATTR_CHANGED, Opcode(m)) << Describe(before);
}

TEST_F(NodeMonitorTest, AFolderOfTenThousandEntriesFilling)
{
	std::string folder = Folder("big");
	Watch(folder, B_WATCH_DIRECTORY);
	const int count = 10000;
	for (int i = 0; i < count; i++) {
		int fd = open((folder + "/entry " + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	// A set, so that an entry reported twice counts once and cannot stand in for one that was not
	// reported.
	std::set<std::string> seen;
	std::vector<BMessage> notices = fLog->WaitForCount(count, std::chrono::seconds(60));
	for (const BMessage& m : notices) {
		if (Opcode(m) == B_ENTRY_CREATED)
			seen.insert(Name(m));
	}
	EXPECT_EQ(size_t(count), seen.size()) << "every entry made is reported, even after "
		"the kernel's queue overflowed";
}

// A target that takes its notices only once the gate opens, through a
// queue of five: until then the monitor cannot deliver, and stops reading.
class GatedLog : public BLooper {
public:
	GatedLog() : BLooper("gated log", B_NORMAL_PRIORITY, 5) { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::unique_lock<std::mutex> lock(fLock);
		// Holds the looper's thread on its first message. The wait releases fLock, without which
		// Open() could not get in to end it.
		fOpened.wait(lock, [&] { return fOpen; });
		// The looper has a Name() of its own, which hides the helper inside this class; the
		// leading :: below reaches the helper.
		if (message->what == B_NODE_MONITOR && Int32(*message, "opcode") == B_ENTRY_CREATED)
			fCreated.insert(::Name(*message));
		fChanged.notify_all();
	}
	void Open()
	{
		// Changed under the lock the waiting thread checks it with, so the wakeup cannot be
		// missed. The gate stays open from then on, and later messages pass without waiting.
		std::lock_guard<std::mutex> lock(fLock);
		fOpen = true;
		fOpened.notify_all();
	}
	// Counts different names, not notices. After 60 seconds it returns the number reached, which
	// the caller compares.
	size_t WaitForCreated(size_t count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait_for(lock, std::chrono::seconds(60), [&] { return fCreated.size() >= count; });
		return fCreated.size();
	}

private:
	std::mutex fLock;
	// fOpened wakes the looper's thread at the gate, fChanged the test's thread waiting for names.
	std::condition_variable fOpened, fChanged;
	bool fOpen = false;
	std::set<std::string> fCreated;
};

// Gives 0 when the file cannot be opened or holds no number; the caller then skips its test.
int MaxQueuedEvents()
{
	int events = 0;
	if (FILE* file = fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
		if (fscanf(file, "%d", &events) != 1)
			events = 0;
		fclose(file);
	}
	return events;
}

TEST_F(NodeMonitorTest, EntriesMadeWhileTheKernelsQueueOverflowsAreStillReported)
{
	int queued = MaxQueuedEvents();
	if (queued <= 0 || queued > 200000)
		GTEST_SKIP() << "fs.inotify.max_queued_events is " << queued << ": too many to fill";
	std::string folder = Folder("flood");
	GatedLog* gated = new GatedLog;
	node_ref node = NodeOf(folder);
	ASSERT_EQ(B_OK, watch_node(&node, B_WATCH_DIRECTORY, gated));
	// With a limit of 16384 this makes 18384 files. The 2000 extra allow for events the monitor
	// reads before its target's queue is full.
	const int count = queued + 2000;
	for (int i = 0; i < count; i++) {
		int fd = open((folder + "/entry " + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
		ASSERT_GE(fd, 0);
		close(fd);
	}
	// Only after the last file is made: opened earlier, the monitor could keep up and the kernel's
	// queue might not overflow.
	gated->Open();
	EXPECT_EQ(size_t(count), gated->WaitForCreated(count))
		<< "the entries whose events the kernel dropped are found by listing the folder again";
	if (gated->Lock())
		gated->Quit();
}

// The system's limit on inotify watches, lowered to one in a user
// namespace of a child of the test (uid 0 there, mapped to the test's).
TEST_F(NodeMonitorTest, TheSystemsLimitOnWatchesIsAClearError)
{
#if defined(__SANITIZE_THREAD__)
	// The child would end before answering, which reads as no namespace.
	GTEST_SKIP() << "ThreadSanitizer ends a child of a threaded team that starts a thread";
#endif
	// Made before the fork, so that parent and child use the same two folders.
	std::string first = Folder("first"), second = Folder("second");
	int result[2];
	ASSERT_EQ(0, pipe(result));
	pid_t child = fork();
	if (child == 0) {
		close(result[0]);
		// Preset to an error, so that a step which is not reached cannot read as a success.
		status_t statuses[4] = {B_ERROR, B_ERROR, B_ERROR, B_ERROR};
		// Read before unshare: in a new user namespace with no mapping yet, getuid() no longer
		// gives the real number.
		uid_t uid = getuid();
		gid_t gid = getgid();
		bool limited = unshare(CLONE_NEWUSER) == 0;
		// Once a step fails, limited stays false and later calls write nothing. The result of
		// fclose counts too, because fputs may only fill the buffer and the kernel refuses the
		// text when it is flushed.
		auto put = [&](const char* file, const std::string& text) {
			FILE* f = fopen(file, "w");
			limited = limited && f != NULL && fputs(text.c_str(), f) >= 0;
			if (f != NULL)
				limited = fclose(f) == 0 && limited;
		};
		// Without privileges the kernel takes a gid_map only after setgroups has been denied, so
		// this has to come first.
		put("/proc/self/setgroups", "deny");
		// Id inside, id outside, how many: uid 1000 gives "0 1000 1".
		put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
		put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
		put("/proc/sys/user/max_inotify_watches", "1");
		if (limited) {
			// A log of the child's own, because fork copies only the calling thread: the looper
			// thread of fLog does not run here.
			NoticeLog* log = new NoticeLog;
			node_ref one = NodeOf(first), two = NodeOf(second);
			statuses[0] = watch_node(&one, B_WATCH_DIRECTORY, log);
			statuses[1] = watch_node(&two, B_WATCH_DIRECTORY, log);
			WriteFile(first + "/in the child");
			BMessage m = log->WaitFor("the child's own watch", Is(B_ENTRY_CREATED, "in the child"));
			// An expectation that fails in the child is not counted by the parent, so the outcome
			// is turned into a status. After a timeout the message is empty and its what does not
			// match.
			statuses[2] = m.what == B_NODE_MONITOR ? B_OK : B_ERROR;
			// Entries watched for their attributes share their folder's watch.
			statuses[3] = B_OK;
			// Stops at the first failure and keeps its status for the parent.
			for (int i = 0; i < 100 && statuses[3] == B_OK; i++) {
				std::string entry = first + "/entry " + std::to_string(i);
				WriteFile(entry);
				node_ref node = NodeOf(entry);
				statuses[3] = watch_node(&node, B_WATCH_ATTR | B_WATCH_STAT, log);
			}
		}
		// With no lowered limit nothing is written, and the parent reads end of file, its sign to
		// skip.
		ssize_t written = write(result[1], statuses, limited ? sizeof(statuses) : 0);
		(void)written;
		// Leaves without running the exit handlers and static destructors copied from the test
		// program.
		_exit(0);
	}
	// While the parent held this end open, its read would not see the end of file that a silent
	// child leaves.
	close(result[1]);
	status_t statuses[4];
	// A bounded wait, so that a hanging child makes got -1 instead of blocking the read. A closed
	// pipe also ends the poll, and read then returns 0.
	pollfd readable = {result[0], POLLIN, 0};
	ssize_t got = poll(&readable, 1, 30000) > 0 ? read(result[0], statuses, sizeof(statuses)) : -1;
	close(result[0]);
	waitpid(child, NULL, 0);
	if (got == 0)
		GTEST_SKIP() << "no user namespace to lower the limit in";
	ASSERT_EQ(ssize_t(sizeof(statuses)), got) << "the child gave no answer in 30 seconds";
	EXPECT_EQ(B_OK, statuses[0]);
	// The first folder has used up the only watch, so the second must be refused with this error
	// and not silently accepted.
	EXPECT_EQ(B_NO_MORE_FDS, statuses[1]);
	EXPECT_EQ(B_OK, statuses[2]) << "a forked child watches on its own";
	EXPECT_EQ(B_OK, statuses[3]) << "100 entries watched through their folder's one watch";

	// The parent's monitor goes on as before.
	Watch(first, B_WATCH_DIRECTORY);
	WriteFile(first + "/in the parent");
	fLog->WaitFor("the parent's watch", Is(B_ENTRY_CREATED, "in the parent"));
}

TEST_F(NodeMonitorTest, StoppingEndsTheWatchButNotOtherTargets)
{
	std::string folder = Folder("f"), markers = Folder("markers");
	Watch(folder, B_WATCH_DIRECTORY);
	Watch(markers, B_WATCH_DIRECTORY);
	NoticeLog* other = new NoticeLog;
	node_ref node = NodeOf(folder);
	ASSERT_EQ(B_OK, watch_node(&node, B_WATCH_DIRECTORY, other));

	// Ends only this target's watch on this node. Its watch on the markers folder goes on, which
	// UntilMarker needs below.
	ASSERT_EQ(B_OK, watch_node(&node, B_STOP_WATCHING, fLog));
	WriteFile(folder + "/after stop");
	// The other target's notice shows that the monitor has handled the new file, so the marker
	// check below is not merely too early.
	other->WaitFor("the other target still told", Is(B_ENTRY_CREATED, "after stop"));
	std::vector<BMessage> before = UntilMarker(markers, "marker 1");
	EXPECT_TRUE(before.empty()) << Describe(before);

	ASSERT_EQ(B_OK, stop_watching(other));
	ASSERT_EQ(B_OK, watch_node(&node, B_WATCH_DIRECTORY, fLog));
	WriteFile(folder + "/watched again");
	fLog->WaitFor("watched again", Is(B_ENTRY_CREATED, "watched again"));

	// Unlike B_STOP_WATCHING this names no node and ends all of the target's watches, the markers
	// folder included. So the other target is registered again to wait for the next marker.
	ASSERT_EQ(B_OK, stop_watching(fLog));
	WriteFile(folder + "/after stop_watching");
	ASSERT_EQ(B_OK, watch_node(&node, B_WATCH_DIRECTORY, other));
	WriteFile(folder + "/marker 2");
	other->WaitFor("marker 2", Is(B_ENTRY_CREATED, "marker 2"));
	std::vector<BMessage> rest = fLog->Untaken();
	EXPECT_TRUE(rest.empty()) << Describe(rest);
	if (other->Lock())
		other->Quit();
}

TEST_F(NodeMonitorTest, BadRequestsAreRefused)
{
	std::string folder = Folder("f");
	node_ref node = NodeOf(folder);
	EXPECT_EQ(B_BAD_VALUE, watch_node(NULL, B_WATCH_DIRECTORY, fLog));
	EXPECT_EQ(B_BAD_VALUE, watch_node(&node, B_WATCH_DIRECTORY, BMessenger()));
	// A handler that belongs to no looper has no queue that a notice could be delivered to.
	BHandler loose("not in a looper");
	EXPECT_EQ(B_BAD_VALUE, watch_node(&node, B_WATCH_DIRECTORY, &loose));
	EXPECT_EQ(B_BAD_VALUE, watch_node(&node, 0x100, fLog));

	// (A removed folder's inode may be taken again at once by another.)
	node_ref goneNode(node.device, ino_t(0x7ffffffffff0));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, watch_node(&goneNode, B_WATCH_DIRECTORY, fLog));
}

TEST_F(NodeMonitorTest, MountsAndUnmounts)
{
	if (!RunningAsRoot())
		GTEST_SKIP() << "not root: cannot mount a tmpfs";
	std::string point = Folder("point");
	// Mounts belong to no node, so NULL is accepted with this flag, while BadRequestsAreRefused
	// expects it to be refused with B_WATCH_DIRECTORY.
	ASSERT_EQ(B_OK, watch_node(NULL, B_WATCH_MOUNT, fLog));
	ASSERT_EQ(0, mount("none", point.c_str(), "tmpfs", 0, "size=1m")) << strerror(errno);
	// With the tmpfs mounted, the path leads to its root and so to the new device. It has to be
	// read before the unmount.
	dev_t device = NodeOf(point).device;
	// Other tests mount volumes of their own meanwhile: this one's notices
	// are known by the device.
	auto about = [device](int32 opcode, const char* field) {
		return [=](const BMessage& message) {
			return Is(opcode)(message) && Int32(message, field) == int32(device);
		};
	};
	BMessage mounted = fLog->WaitFor("the mount", about(B_DEVICE_MOUNTED, "new device"));
	// In the mount notice "device" and "directory" are expected to name the folder that holds the
	// mount point, not the new volume.
	EXPECT_EQ(int32(NodeOf(fRoot).device), Int32(mounted, "device"));
	EXPECT_EQ(int64(NodeOf(fRoot).node), Int64(mounted, "directory"));
	ASSERT_EQ(0, umount(point.c_str()));
	fLog->WaitFor("the unmount", about(B_DEVICE_UNMOUNTED, "device"));
}

} // namespace
