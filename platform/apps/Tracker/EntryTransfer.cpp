#include "EntryTransfer.h"

#include "Alerts.h"
#include "LookAttributes.h"
#include "TransferProgressWindow.h"

#include <AppDefs.h>
#include <Node.h>
#include <OS.h>
#include <Path.h>
#include <Trash.h>
#include <fs_attr.h>

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

extern char** environ;

namespace tracker {

namespace {

// Work done sooner than this shows no progress window.
constexpr bigtime_t kProgressDelay = 500000;
constexpr int kPollMilliseconds = 100;

std::string quoted(const std::string& name)
{
	return "\"" + name + "\"";
}

std::string leaf_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

thread_local int64 tCounted;

// The nodes a copy of path makes: copyattr -v names each one.
int64 count_nodes(const std::string& path)
{
	tCounted = 0;
	nftw(path.c_str(), [](const char*, const struct stat*, int, struct FTW*) {
		tCounted++;
		return 0;
	}, 16, FTW_PHYS);
	return tCounted > 0 ? tCounted : 1;
}

// Removes path with all it holds; 0 or the first errno.
int remove_tree(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return errno == ENOENT ? 0 : errno;
	int result = nftw(path.c_str(), [](const char* name, const struct stat*, int, struct FTW*) {
		return remove(name) == 0 ? 0 : errno;
	}, 16, FTW_DEPTH | FTW_PHYS);
	return result < 0 ? errno : result;
}

// The failure copyattr gave, without its own name: "copyattr: cannot
// write 'x': No space left on device" says "No space left on device".
std::string reason_from(const std::string& errors)
{
	std::string line = errors.substr(0, errors.find('\n'));
	size_t colon = line.rfind(": ");
	if (colon != std::string::npos)
		return line.substr(colon + 2);
	return line.empty() ? "the copy failed" : line;
}

struct Planned {
	TransferItem item;
	std::string source;
	std::string target;  // the entry's path in the target folder
	bool alreadyThere = false;
	bool rename = false;
	bool made = false;  // the copy exists (whole or in part)
};

class Transfer {
public:
	Transfer(std::vector<TransferItem> items, const entry_ref& target, TransferMode mode,
		BMessage* drop);

	void Run();

private:
	void _Work();
	bool _Plan();
	bool _TargetLiesIn(const struct stat& folder) const;
	bool _Rename(Planned& entry);
	bool _Copy(Planned& entry, std::string* reason);
	void _TakeBackCopies();
	void _Left(const Planned& entry) const;
	void _Place(const Planned& entry) const;
	void _PlaceOn(BNode& node, const Planned& entry) const;
	void _Progress(const std::string& name);
	std::string _Refusal(const Planned& entry, const char* why) const;
	std::string _CopyFailure(const Planned& failed, const std::string& reason) const;

	std::vector<TransferItem> fItems;
	entry_ref fTargetRef;
	TransferMode fMode;
	std::string fTargetPath;
	struct stat fTarget = {};
	std::vector<Planned> fPlan;
	bigtime_t fStarted = 0;
	float fTotal = 0;
	float fDone = 0;
	TransferProgressWindow* fProgress = nullptr;
	std::unique_ptr<BMessage> fDrop;
	bool fPerformed = false;  // something was moved or copied
};

Transfer::Transfer(std::vector<TransferItem> items, const entry_ref& target, TransferMode mode,
	BMessage* drop)
	:
	fItems(std::move(items)),
	fTargetRef(target),
	fMode(mode),
	fDrop(drop)
{
}

void Transfer::Run()
{
	fStarted = system_time();
	_Work();
	if (fProgress != nullptr && fProgress->Lock())
		fProgress->Quit();
	if (fDrop) {
		fDrop->SendReply(!fPerformed ? uint32(B_CANCEL)
			: fMode == TransferMode::kMove ? uint32(B_MOVE_TARGET) : uint32(B_COPY_TARGET));
	}
}

void Transfer::_Work()
{
	if (!_Plan())
		return;
	for (Planned& entry : fPlan) {
		if (entry.alreadyThere) {
			_Place(entry);
		} else if (entry.rename && !_Rename(entry)) {
			return;
		}
		fPerformed = fPerformed || entry.rename;
	}
	for (Planned& entry : fPlan) {
		if (entry.alreadyThere || entry.rename)
			continue;
		std::string reason;
		if (!_Copy(entry, &reason)) {
			_TakeBackCopies();
			show_alert(_CopyFailure(entry, reason));
			return;
		}
	}
	for (Planned& entry : fPlan) {
		if (entry.alreadyThere || entry.rename)
			continue;
		fPerformed = true;
		_Place(entry);
		if (fMode != TransferMode::kMove)
			continue;
		if (int error = remove_tree(entry.source); error == 0) {
			_Left(entry);
		} else {
			show_alert(quoted(leaf_of(entry.source)) + " was copied to " + quoted(leaf_of(fTargetPath))
				+ " but could not be removed from where it was: " + strerror(error) + ".");
		}
	}
}

// Renames within the volume are done before any copy starts and stay done
// when a copy fails, so the alert names them rather than claiming that
// nothing moved.
std::string Transfer::_CopyFailure(const Planned& failed, const std::string& reason) const
{
	std::string renamed;
	for (const Planned& entry : fPlan) {
		if (entry.rename)
			renamed += (renamed.empty() ? "" : ", ") + quoted(leaf_of(entry.source));
	}
	std::string text = "Copying " + quoted(leaf_of(failed.source)) + " to "
		+ quoted(leaf_of(fTargetPath)) + " failed: " + reason + ". The partial copy was removed; ";
	if (renamed.empty())
		return text + "nothing was " + (fMode == TransferMode::kMove ? "moved." : "copied.");
	return text + "only " + renamed + " moved.";
}

std::string Transfer::_Refusal(const Planned& entry, const char* why) const
{
	return quoted(leaf_of(entry.source)) + " cannot be "
		+ (fMode == TransferMode::kMove ? "moved" : "copied") + " into " + quoted(leaf_of(fTargetPath))
		+ ": " + why + " Nothing was " + (fMode == TransferMode::kMove ? "moved." : "copied.");
}

// Every entry checked before any is touched.
bool Transfer::_Plan()
{
	BEntry targetEntry(&fTargetRef, true);
	BPath targetPath(&targetEntry);
	if (targetPath.InitCheck() != B_OK || stat(targetPath.Path(), &fTarget) != 0
		|| !S_ISDIR(fTarget.st_mode)) {
		show_alert(std::string("The folder ") + quoted(fTargetRef.name != nullptr ? fTargetRef.name : "")
			+ " is not there any more.");
		return false;
	}
	fTargetPath = targetPath.Path();
	for (const TransferItem& item : fItems) {
		BPath path(&item.source);
		struct stat st;
		if (path.InitCheck() != B_OK || lstat(path.Path(), &st) != 0)
			continue;
		Planned entry;
		entry.item = item;
		entry.source = path.Path();
		entry.target = fTargetPath + "/" + leaf_of(entry.source);
		entry.alreadyThere = parent_of(entry.source) == fTargetPath;
		if (!entry.alreadyThere && S_ISDIR(st.st_mode) && _TargetLiesIn(st)) {
			show_alert(_Refusal(entry, "a folder cannot go into itself or into a folder inside it."));
			return false;
		}
		struct stat clash;
		if (!entry.alreadyThere && lstat(entry.target.c_str(), &clash) == 0) {
			show_alert(_Refusal(entry, "an entry of that name is already there."));
			return false;
		}
		entry.rename = fMode == TransferMode::kMove && st.st_dev == fTarget.st_dev;
		fTotal += entry.rename || entry.alreadyThere ? 1 : float(count_nodes(entry.source));
		fPlan.push_back(std::move(entry));
	}
	return true;
}

// Whether the target is the folder or lies somewhere inside it.
bool Transfer::_TargetLiesIn(const struct stat& folder) const
{
	std::string path = fTargetPath;
	for (;;) {
		struct stat st;
		if (stat(path.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino)
			return true;
		if (path == "/")
			return false;
		path = parent_of(path);
	}
}

// The place goes on before the move, so that the target's window shows
// the icon where it belongs from the start; a move that fails puts the
// old place back.
bool Transfer::_Rename(Planned& entry)
{
	BNode node(entry.source.c_str());
	BPoint old;
	bool hadPlace = read_pose_location(node, &old);
	_PlaceOn(node, entry);
	if (renameat2(AT_FDCWD, entry.source.c_str(), AT_FDCWD, entry.target.c_str(),
			RENAME_NOREPLACE) == 0) {
		fDone++;
		_Left(entry);
		_Progress(leaf_of(entry.source));
		return true;
	}
	int error = errno;
	if (hadPlace)
		write_pose_location(node, old);
	else
		node.RemoveAttr(kPoseInfoAttr);
	if (error == EXDEV) {
		// Another volume after all (a mount inside the same device): copied.
		entry.rename = false;
		fTotal += float(count_nodes(entry.source)) - 1;
		return true;
	}
	show_alert(quoted(leaf_of(entry.source)) + " could not be moved to " + quoted(leaf_of(fTargetPath))
		+ ": " + (error == EEXIST ? "an entry of that name is already there" : strerror(error))
		+ ".");
	return false;
}

// Runs copyattr -d -r -v SOURCE TARGET-FOLDER and counts the nodes it
// names while it copies.
bool Transfer::_Copy(Planned& entry, std::string* reason)
{
	int output[2], errors[2];
	if (pipe2(output, O_CLOEXEC) != 0) {
		*reason = strerror(errno);
		return false;
	}
	if (pipe2(errors, O_CLOEXEC) != 0) {
		*reason = strerror(errno);
		close(output[0]);
		close(output[1]);
		return false;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
	const char* argv[] = {"copyattr", "-d", "-r", "-v", entry.source.c_str(), fTargetPath.c_str(),
		nullptr};
	pid_t pid;
	int spawned = posix_spawnp(&pid, "copyattr", &actions, nullptr, const_cast<char**>(argv),
		environ);
	posix_spawn_file_actions_destroy(&actions);
	close(output[1]);
	close(errors[1]);
	if (spawned != 0) {
		close(output[0]);
		close(errors[0]);
		*reason = std::string("copyattr could not be run (") + strerror(spawned) + ")";
		return false;
	}
	entry.made = true;
	std::string name = leaf_of(entry.source);
	std::string errorText;
	struct pollfd fds[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
	int open = 2;
	while (open > 0) {
		poll(fds, 2, kPollMilliseconds);
		for (struct pollfd& fd : fds) {
			if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
				continue;
			char buffer[4096];
			ssize_t count = read(fd.fd, buffer, sizeof(buffer));
			if (count <= 0) {
				close(fd.fd);
				fd.fd = -1;
				open--;
			} else if (&fd == &fds[0]) {
				fDone += float(std::count(buffer, buffer + count, '\n'));
			} else {
				errorText.append(buffer, size_t(count));
			}
		}
		_Progress(name);
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
		return true;
	*reason = reason_from(errorText);
	return false;
}

// What this drop copied goes again, the sources untouched.
void Transfer::_TakeBackCopies()
{
	for (Planned& entry : fPlan) {
		if (entry.made)
			remove_tree(entry.target);
		entry.made = false;
	}
}

// An item moved out of the Trash takes its info file along, or the
// desktop's trash tools would go on listing it.
void Transfer::_Left(const Planned& entry) const
{
	forget_trash_item(&entry.item.source);
}

// The place the entry's icon takes in its new folder's window; without
// one the place it had in the old window means nothing there.
void Transfer::_Place(const Planned& entry) const
{
	BNode node(entry.target.c_str());
	_PlaceOn(node, entry);
}

void Transfer::_PlaceOn(BNode& node, const Planned& entry) const
{
	if (node.InitCheck() != B_OK)
		return;
	if (entry.item.hasPlace)
		write_pose_location(node, entry.item.place);
	else if (!entry.alreadyThere)
		node.RemoveAttr(kPoseInfoAttr);
}

void Transfer::_Progress(const std::string& name)
{
	if (fProgress == nullptr) {
		if (system_time() - fStarted < kProgressDelay)
			return;
		std::string title = std::string(fMode == TransferMode::kMove ? "Moving" : "Copying")
			+ " to " + quoted(leaf_of(fTargetPath));
		fProgress = new TransferProgressWindow(title.c_str(), fTotal);
		fProgress->Show();
	}
	fProgress->Report(std::min(fDone, fTotal), name.c_str());
}

// How many transfers are under way.
std::mutex sRunningLock;
std::condition_variable sRunningChanged;
int sRunning = 0;

status_t run_transfer(void* data)
{
	Transfer* transfer = static_cast<Transfer*>(data);
	transfer->Run();
	delete transfer;
	std::lock_guard<std::mutex> lock(sRunningLock);
	sRunning--;
	sRunningChanged.notify_all();
	return B_OK;
}

} // namespace

thread_id start_transfer(std::vector<TransferItem> items, const entry_ref& target,
	TransferMode mode, BMessage* drop)
{
	Transfer* transfer = new Transfer(std::move(items), target, mode, drop);
	{
		std::lock_guard<std::mutex> lock(sRunningLock);
		sRunning++;
	}
	thread_id thread = spawn_thread(run_transfer, "transfer", B_NORMAL_PRIORITY, transfer);
	if (thread >= 0 && resume_thread(thread) == B_OK)
		return thread;
	// No thread to spare: done here, the window waits meanwhile.
	if (thread >= 0)
		kill_thread(thread);
	run_transfer(transfer);
	return thread >= 0 ? B_ERROR : thread;
}

void wait_for_transfers()
{
	std::unique_lock<std::mutex> lock(sRunningLock);
	sRunningChanged.wait(lock, [] { return sRunning == 0; });
}

} // namespace tracker
