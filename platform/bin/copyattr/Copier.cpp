/*
 * Copies files, links, special nodes and folder trees with their user attributes, modes and times,
 * or only the attributes onto entries that already exist. The tree is walked on the calling
 * thread, while the contents of regular files are copied by the queue's workers. Further names of
 * a file and the final state of folders are only noted on the way, in fLinks and fFolders. Finish
 * must therefore follow the last CopyTree: it waits for the workers, makes the links and then
 * completes the folders. A failure is reported where it happens, the remaining entries go on, and
 * Finish returns false.
 */
#include "Copier.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr char kUserPrefix[] = "user.";

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
	explicit Descriptor(int fd) : fFd(fd) {}
	// A failed open may be handed in as it is: -1 is held but not closed.
	~Descriptor() { if (fFd >= 0) close(fFd); }
	int Get() const { return fFd; }
	Descriptor(const Descriptor&) = delete;
	Descriptor& operator=(const Descriptor&) = delete;

private:
	int fFd;
};

bool same_node(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string child(const std::string& folder, const char* name)
{
	// The folder must not be empty, since back() needs a character. "/" and "etc" give "/etc", not
	// "//etc".
	return folder.back() == '/' ? folder + name : folder + "/" + name;
}

unsigned worker_count()
{
	unsigned cores = std::thread::hardware_concurrency();
	// hardware_concurrency() may return 0 when it cannot tell; that becomes one worker, and more
	// than four cores still give four.
	return std::clamp(cores, 1u, 4u);
}

// A listing of its own, so that closedir() leaves the caller's descriptor.
DIR* open_listing(int fd)
{
	int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	DIR* dir = copy >= 0 ? fdopendir(copy) : NULL;
	if (dir == NULL && copy >= 0) {
		// close() may change errno, which the callers report when they get NULL.
		int error = errno;
		close(copy);
		errno = error;
	}
	return dir;
}

// The attribute names of a node: most nodes have few and need one call.
bool list_names(int fd, std::vector<char>* names)
{
	names->resize(1024);
	for (;;) {
		ssize_t size = flistxattr(fd, names->data(), names->size());
		if (size >= 0) {
			names->resize(size);
			return true;
		}
		// ERANGE means that the list did not fit: its size is asked for and the read tried again,
		// in a loop because the list can grow in between. ENOTSUP counts as success; the buffer
		// then still holds zero bytes, which CopyXattrs walks as empty names and passes over.
		if (errno != ERANGE)
			return errno == ENOTSUP;
		size = flistxattr(fd, NULL, 0);
		if (size < 0)
			return false;
		// The extra byte keeps the size above zero, since a size of 0 would ask for the length
		// instead of the names.
		names->resize(size + 1);
	}
}

bool read_value(int fd, const char* name, std::vector<char>* value)
{
	// The caller reuses one buffer for all attributes, and the read before this one shrank it to
	// its value's length, so it is grown again first.
	if (value->size() < 4096)
		value->resize(4096);
	for (;;) {
		ssize_t size = fgetxattr(fd, name, value->data(), value->size());
		if (size >= 0) {
			value->resize(size);
			return true;
		}
		if (errno != ERANGE)
			return false;
		size = fgetxattr(fd, name, NULL, 0);
		if (size < 0)
			return false;
		value->resize(size);
	}
}

} // namespace

// Without data to copy there are no workers: CopyAttributes never uses the queue.
Copier::Copier(const CopyOptions& options)
	: fOptions(options), fQueue(options.data ? worker_count() : 0)
{
}

void Copier::Report(const std::string& line)
{
	// The line is built whole and written in one call, so that reports from several workers are
	// not mixed piece by piece.
	std::string text = "copyattr: " + line + "\n";
	ssize_t written = write(STDERR_FILENO, text.data(), text.size());
	(void)written;
	fFailed = true;
}

void Copier::Fail(const std::string& path, const char* what, int error)
{
	std::string line = std::string(what) + " '" + path + "'";
	// An error of 0 stands for a refusal that has no system error to name.
	if (error != 0)
		line += std::string(": ") + strerror(error);
	Report(line);
}

void Copier::FailSame(const std::string& source, const std::string& target)
{
	Report("'" + source + "' and '" + target + "' are the same file");
}

void Copier::Trace(const std::string& source, const std::string& target)
{
	if (!fOptions.verbose)
		return;
	std::string line = source + " -> " + target + "\n";
	ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
	(void)written;
}

void Copier::CopyXattrs(int in, int out, const std::string& source, const std::string& target)
{
	std::vector<char> value;
	// A failure on one attribute is reported and the others still go on. The value replaces one of
	// the same name on the target; attributes that only the target has stay.
	auto copy = [&](const char* name) {
		if (!read_value(in, name, &value)) {
			if (errno == ENODATA) {
				// Skips the five characters of the prefix, so "user.color" is reported as "color",
				// the way it was asked for.
				std::string what = std::string("no attribute \"")
					+ (name + sizeof(kUserPrefix) - 1) + "\" on";
				Fail(source, what.c_str(), 0);
			} else
				Fail(source, "cannot read attributes of", errno);
			return;
		}
		if (fsetxattr(out, name, value.data(), value.size(), 0) != 0)
			Fail(target, "cannot write attributes to", errno);
	};
	if (!fOptions.names.empty()) {
		for (const std::string& name : fOptions.names)
			copy((kUserPrefix + name).c_str());
		return;
	}
	std::vector<char> names;
	if (!list_names(in, &names)) {
		Fail(source, "cannot list attributes of", errno);
		return;
	}
	// The names lie end to end, each with its terminator, so a step is the name's length plus one.
	// Names outside the user namespace are left alone.
	for (size_t at = 0; at < names.size(); at += strlen(names.data() + at) + 1) {
		const char* name = names.data() + at;
		if (strncmp(name, kUserPrefix, sizeof(kUserPrefix) - 1) == 0)
			copy(name);
	}
}

// Copies length bytes at offset at, in the kernel where it can; *copied
// tells how far it got before the source ended.
bool Copier::CopyRange(int in, int out, off_t at, off_t length, off_t* copied,
	const std::string& target)
{
	*copied = 0;
	while (*copied < length) {
		// Both offsets are passed explicitly, so neither descriptor's file position moves. What
		// *copied has reached is also where the loop below takes over if the kernel gives up
		// halfway.
		off_t from = at + *copied;
		off_t to = from;
		ssize_t moved = copy_file_range(in, &from, out, &to, size_t(length - *copied), 0);
		if (moved == 0)
			return true;  // the end of the source
		if (moved > 0) {
			*copied += moved;
			continue;
		}
		if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP
			&& errno != EPERM) {
			Fail(target, "cannot write", errno);
			return false;
		}
		break;  // the kernel will not copy between these two: do it here
	}
	constexpr size_t kBufferSize = 1 << 20;
	// One buffer of 1 MiB for each thread that gets here, kept for its later files.
	static thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
	while (*copied < length) {
		size_t want = size_t(std::min<off_t>(length - *copied, kBufferSize));
		ssize_t got = pread(in, buffer.get(), want, at + *copied);
		if (got == 0)
			return true;
		if (got < 0) {
			Fail(target, "cannot read the source of", errno);
			return false;
		}
		// pwrite may take less than it was given; the rest is offered again at the matching
		// offset.
		for (ssize_t put = 0; put < got;) {
			ssize_t wrote = pwrite(out, buffer.get() + put, got - put, at + *copied + put);
			if (wrote < 0) {
				Fail(target, "cannot write", errno);
				return false;
			}
			put += wrote;
		}
		*copied += got;
	}
	return true;
}

// Only the parts that hold data are copied; the holes between them stay
// holes, and the length is set at the end for a hole there.
bool Copier::CopyData(int in, int out, off_t size, const std::string& target)
{
	off_t at = 0;
	while (at < size) {
		// For 12288 bytes with a hole from 4096 to 8191, the first pass copies 4096 bytes at 0 and
		// sets at to 4096; the second finds data at 8192 and copies the last 4096.
		off_t data = lseek(in, at, SEEK_DATA);
		if (data < 0 && errno == ENXIO)
			break;  // a hole up to the end
		off_t hole = data < 0 ? size : lseek(in, data, SEEK_HOLE);
		if (data < 0 || hole < 0) {
			data = at;  // no map of the holes: copy all of it
			hole = size;
		}
		// In a file that has grown, the data can run past size; it is cut off here because the
		// copy after the loop starts at size.
		hole = std::min(hole, size);
		off_t copied;
		if (!CopyRange(in, out, data, hole - data, &copied, target))
			return false;
		if (copied < hole - data) {
			// The source ended early, so it has shrunk: the size becomes what was really there,
			// and the target is not padded to the old length.
			size = data + copied;
			break;
		}
		at = hole;
	}
	// What the file holds past the size it had (it grew, or it is one of
	// the kernel's files, which tell no size) is copied as it comes.
	off_t more;
	// The length is the room left above size, so that offset plus length cannot overflow off_t.
	if (!CopyRange(in, out, size, std::numeric_limits<off_t>::max() - size, &more, target))
		return false;
	size += more;
	// Writes alone would leave a file with a hole at its end too short; this extends it to the
	// full size.
	if (ftruncate(out, size) != 0) {
		Fail(target, "cannot write", errno);
		return false;
	}
	return true;
}

// A new file is made for its owner alone (it gets its mode once it is
// complete); an existing one is written through, as cp does, unless it is
// the source itself.
int Copier::OpenTarget(const std::string& source, const struct stat& st,
	const std::string& target)
{
	// O_EXCL tells a new file from an existing name, and a dangling link counts as existing. The
	// second open has no O_CREAT, so such a link is reported instead of a file being made where it
	// points.
	int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (fd >= 0)
		return fd;
	if (errno != EEXIST) {
		Fail(target, "cannot create", errno);
		return -1;
	}
	// Compared before it is opened (which a read-only source would refuse)
	// and again once open, in case the name was replaced in between.
	struct stat there;
	if (stat(target.c_str(), &there) == 0 && same_node(st, there)) {
		FailSame(source, target);
		return -1;
	}
	// O_NONBLOCK makes a FIFO without a reader fail here instead of holding the worker up.
	fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (fd < 0 || fstat(fd, &there) != 0) {
		Fail(target, "cannot create", errno);
		if (fd >= 0)
			close(fd);
		return -1;
	}
	if (same_node(st, there)) {
		FailSame(source, target);
		close(fd);
		return -1;
	}
	// Emptied only now: with O_TRUNC in the open, a target that turned out to be the source would
	// already have lost its data.
	if (ftruncate(fd, 0) != 0) {
		Fail(target, "cannot write", errno);
		close(fd);
		return -1;
	}
	return fd;
}

// A file with several names: the first name met is copied, the others
// become names of that copy once it is done (see Finish).
bool Copier::LinkToCopy(const std::string& source, const struct stat& st,
	const std::string& target)
{
	std::lock_guard<std::mutex> guard(fLinksLock);
	// Workers can meet two names of one file at the same time; under the lock only one emplace
	// succeeds. That caller gets false and copies. If a was copied to out/a, then b gets true and
	// leaves a note to link out/b to out/a.
	auto [first, isNew] = fCopies.emplace(NodeKey(st.st_dev, st.st_ino), target);
	if (isNew)
		return false;
	fLinks.push_back({source, first->second, target, st});
	return true;
}

void Copier::MakeLink(const HardLink& link)
{
	Trace(link.source, link.target);
	// The first name was refused as the source itself: no further names
	// for the source in the copy.
	struct stat there;
	if (lstat(link.copy.c_str(), &there) == 0 && same_node(link.st, there)) {
		FailSame(link.source, link.target);
		return;
	}
	if (::link(link.copy.c_str(), link.target.c_str()) == 0)
		return;
	// Only an existing name is worth a second try, and errno still holds link()'s error when it is
	// something else.
	if (errno != EEXIST || lstat(link.target.c_str(), &there) != 0) {
		Fail(link.target, "cannot create the link", errno);
		return;
	}
	if (same_node(link.st, there)) {
		FailSame(link.source, link.target);
		return;
	}
	// An existing target is removed and replaced here, while OpenTarget writes through an existing
	// file.
	if (unlink(link.target.c_str()) != 0 || ::link(link.copy.c_str(), link.target.c_str()) != 0)
		Fail(link.target, "cannot create the link", errno);
}

void Copier::CopyFile(const std::string& source, const std::string& target)
{
	// O_NOFOLLOW refuses a symbolic link that has taken the file's place since it was listed.
	Descriptor in(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
	struct stat st;
	if (in.Get() < 0 || fstat(in.Get(), &st) != 0) {
		Fail(source, "cannot open", errno);
		return;
	}
	// Files with a single name skip the lock and the map.
	if (st.st_nlink > 1 && LinkToCopy(source, st, target))
		return;
	Descriptor out(OpenTarget(source, st, target));
	if (out.Get() < 0)
		return;
	Trace(source, target);
	// After a failed copy the attributes, mode and times are not set, so a newly made file stays
	// with its owner alone.
	if (!CopyData(in.Get(), out.Get(), st.st_size, target))
		return;
	CopyXattrs(in.Get(), out.Get(), source, target);
	// The mode follows the data because writing can clear the set-user-ID and set-group-ID bits;
	// the times come last because writing changes them.
	if (fchmod(out.Get(), st.st_mode & 07777) != 0)
		Fail(target, "cannot set the permissions of", errno);
	struct timespec times[2] = {st.st_atim, st.st_mtim};
	if (futimens(out.Get(), times) != 0)
		Fail(target, "cannot set the times of", errno);
}

void Copier::CopyLink(const std::string& source, const std::string& target)
{
	char link[PATH_MAX];
	// readlink() adds no terminator; one byte is kept back for it.
	ssize_t length = readlink(source.c_str(), link, sizeof(link) - 1);
	struct stat st;
	if (length < 0 || lstat(source.c_str(), &st) != 0) {
		Fail(source, "cannot read the link", errno);
		return;
	}
	link[length] = '\0';
	Trace(source, target);
	struct stat there;
	if (symlink(link, target.c_str()) != 0) {
		// Checked before the unlink below, which would otherwise remove the source link itself.
		if (errno == EEXIST && lstat(target.c_str(), &there) == 0 && same_node(st, there)) {
			FailSame(source, target);
			return;
		}
		if (errno != EEXIST || unlink(target.c_str()) != 0 || symlink(link, target.c_str()) != 0) {
			Fail(target, "cannot create the link", errno);
			return;
		}
	}
	struct timespec times[2] = {st.st_atim, st.st_mtim};
	// Without AT_SYMLINK_NOFOLLOW the times would go to whatever the link points to.
	if (utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
		Fail(target, "cannot set the times of", errno);
}

void Copier::CopySpecial(const std::string& source, const std::string& target)
{
	struct stat st;
	if (lstat(source.c_str(), &st) != 0) {
		Fail(source, "cannot read", errno);
		return;
	}
	Trace(source, target);
	// st_mode brings the type along with the permissions, and st_rdev the device number. An
	// existing target is not replaced: mknod fails and the failure is reported.
	if (mknod(target.c_str(), st.st_mode, st.st_rdev) != 0) {
		Fail(target, "cannot create", errno);
		return;
	}
	struct timespec times[2] = {st.st_atim, st.st_mtim};
	if (utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
		Fail(target, "cannot set the times of", errno);
}

void Copier::CopyFolder(const std::string& source, const std::string& target)
{
	Descriptor in(open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	Folder folder;
	folder.path = target;
	if (in.Get() < 0 || fstat(in.Get(), &folder.st) != 0) {
		Fail(source, "cannot open the folder", errno);
		return;
	}
	Trace(source, target);
	// The owner's full access lets entries be created inside even when the source folder is
	// read-only; Finish sets the real mode. A folder that exists already is merged into.
	if (mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) {
		Fail(target, "cannot create the folder", errno);
		return;
	}
	{
		// An existing target that is a file or a symbolic link fails this open, so the copy does
		// not go through it. The block closes the descriptor before the descent, so it is not held
		// at every level.
		Descriptor out(open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		struct stat there;
		if (out.Get() < 0 || fstat(out.Get(), &there) != 0) {
			Fail(target, "cannot open the folder", errno);
			return;
		}
		if (same_node(folder.st, there)) {
			FailSame(source, target);
			return;
		}
		CopyXattrs(in.Get(), out.Get(), source, target);
	}
	// Noted before its contents, so a parent always stands ahead of its children, and noted even
	// if the listing then fails, so that the mode is still set. No lock is needed: workers run
	// CopyFile, which does not touch this list.
	fFolders.push_back(folder);
	DIR* dir = open_listing(in.Get());
	if (dir == NULL) {
		Fail(source, "cannot read the folder", errno);
		return;
	}
	while (dirent* entry = readdir(dir)) {
		const char* name = entry->d_name;
		if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
			continue;
		CopyNode(child(source, name), child(target, name), entry->d_type);
	}
	closedir(dir);
}

void Copier::CopyNode(const std::string& source, const std::string& target, unsigned char kind)
{
	// Some file systems do not give the type in the listing, so the node itself is asked.
	if (kind == DT_UNKNOWN) {
		struct stat st;
		if (lstat(source.c_str(), &st) != 0) {
			Fail(source, "cannot read", errno);
			return;
		}
		kind = IFTODT(st.st_mode);
	}
	switch (kind) {
		case DT_DIR:
			if (fOptions.recursive)
				CopyFolder(source, target);
			else
				Fail(source, "not copying (a folder, and no -r)", 0);
			break;
		case DT_REG:
			// The paths are captured by value: the caller's strings may be gone before a worker
			// gets to them.
			fQueue.Push([this, source, target] { CopyFile(source, target); });
			break;
		case DT_LNK:
			CopyLink(source, target);
			break;
		default:
			CopySpecial(source, target);
			break;
	}
}

void Copier::CopyTree(const std::string& source, const std::string& target)
{
	// DT_UNKNOWN makes CopyNode look with lstat(), so a source that is itself a symbolic link is
	// copied as a link.
	CopyNode(source, target, DT_UNKNOWN);
}

void Copier::CopyAttributes(const std::string& source, const std::string& target)
{
	Descriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	if (in.Get() < 0) {
		Fail(source, "cannot open", errno);
		return;
	}
	// Attributes can be set through a read-only descriptor, and a folder cannot be opened for
	// writing. O_NONBLOCK keeps a FIFO from blocking either open.
	Descriptor out(open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
	if (out.Get() < 0) {
		Fail(target, "cannot open", errno);
		return;
	}
	Trace(source, target);
	CopyXattrs(in.Get(), out.Get(), source, target);
	struct stat st;
	if (!fOptions.recursive || fstat(in.Get(), &st) != 0 || !S_ISDIR(st.st_mode))
		return;
	DIR* dir = open_listing(in.Get());
	if (dir == NULL) {
		Fail(source, "cannot read the folder", errno);
		return;
	}
	while (dirent* entry = readdir(dir)) {
		const char* name = entry->d_name;
		struct stat there;
		// Descends only into names that the target has too. Names missing there are skipped
		// without a report, as are links on either side, which the opens above would follow.
		if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0
			|| fstatat(out.Get(), name, &there, AT_SYMLINK_NOFOLLOW) != 0
			|| entry->d_type == DT_LNK || S_ISLNK(there.st_mode))
			continue;
		CopyAttributes(child(source, name), child(target, name));
	}
	closedir(dir);
}

bool Copier::Finish()
{
	// The links need finished copies to point to, and they add names to folders, which changes the
	// folders' times; so the queue comes first, then the links, then the folders.
	fQueue.Drain();
	for (const HardLink& link : fLinks)
		MakeLink(link);
	fLinks.clear();
	// Deepest first, each after everything inside it is complete, since
	// creating entries in a folder changes its times.
	for (auto folder = fFolders.rbegin(); folder != fFolders.rend(); ++folder) {
		// Folders noted as out, out/a, out/a/b are completed from b back to out. The other way
		// round, a mode without search permission on out could bar the way to those inside.
		struct timespec times[2] = {folder->st.st_atim, folder->st.st_mtim};
		if (chmod(folder->path.c_str(), folder->st.st_mode & 07777) != 0)
			Fail(folder->path, "cannot set the permissions of", errno);
		if (utimensat(AT_FDCWD, folder->path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
			Fail(folder->path, "cannot set the times of", errno);
	}
	fFolders.clear();
	return !fFailed;
}
