/*
 * Opens files and does plain and positioned I/O on their descriptors. The SetTo overloads, which
 * the constructors with a target call, lead to OpenAt once that target is valid; it drops the old
 * file, opens the new one at once and leaves either a descriptor or an error in fCStatus. The I/O
 * methods return that stored error before touching fFd, and turn a failed system call into a
 * status code in place of a count or position. BNode holds the descriptor, while fMode remembers
 * how the file was opened.
 */
#include <File.h>

#include <Directory.h>
#include <Entry.h>

#include "storage/DirHandle.h"
#include "storage/PathLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int open_flags(uint32 openMode)
{
	int flags = O_CLOEXEC;
	// The low two bits hold the access mode as one value, so they are compared together; the other
	// options are separate bits, tested one by one.
	switch (openMode & 3) {
		case B_WRITE_ONLY: flags |= O_WRONLY; break;
		case B_READ_WRITE: flags |= O_RDWR; break;
		default: flags |= O_RDONLY; break;
	}
	if (openMode & B_CREATE_FILE)
		flags |= O_CREAT;
	if (openMode & B_FAIL_IF_EXISTS)
		flags |= O_EXCL;
	if (openMode & B_ERASE_FILE)
		flags |= O_TRUNC;
	if (openMode & B_OPEN_AT_END)
		flags |= O_APPEND;
	return flags;
}

} // namespace

BFile::BFile()
	: fMode(0)
{
}

BFile::BFile(const BFile& file)
	: BNode(), BPositionIO(), fMode(0)
{
	*this = file;
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	: BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
	: BFile()
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
	: BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
	: BFile()
{
	SetTo(dir, path, openMode);
}

BFile::~BFile()
{
}

BFile& BFile::operator=(const BFile& file)
{
	if (this != &file) {
		// BNode duplicates the descriptor, so both objects share one file position: a Seek through
		// one moves the other.
		BNode::operator=(file);
		fMode = file.fMode;
	}
	return *this;
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

status_t BFile::OpenAt(int folderFd, const char* path, uint32 openMode)
{
	Unset();
	if (path == NULL)
		return fCStatus = B_BAD_VALUE;
	status_t status = be::storage::check_path_length(path);
	if (status != B_OK)
		return fCStatus = status;
	int fd = openat(folderFd, path, open_flags(openMode), 0666);
	if (fd < 0)
		return fCStatus = errno_to_status(errno);
	struct stat st;
	status_t error = B_OK;
	// A folder can be opened for reading without error, so the kind is checked on the descriptor,
	// which must be closed here because Adopt has not taken it yet.
	if (fstat(fd, &st) != 0)
		error = errno_to_status(errno);
	else if (S_ISDIR(st.st_mode))
		error = B_IS_A_DIRECTORY;
	if (error != B_OK) {
		close(fd);
		return fCStatus = error;
	}
	Adopt(fd);
	fMode = openMode;
	return B_OK;
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	return OpenAt(AT_FDCWD, path, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	if (entry == NULL || entry->InitCheck() != B_OK) {
		// Unset comes first because it resets fCStatus to B_NO_INIT and would wipe the error
		// stored next.
		Unset();
		return fCStatus = entry == NULL ? B_BAD_VALUE : entry->InitCheck();
	}
	return OpenAt(entry->fDirectory->Fd(), entry->fName, openMode);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	BEntry entry(ref);
	return SetTo(&entry, openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	if (dir == NULL || dir->InitCheck() != B_OK) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	BEntry entry(dir, path);
	return SetTo(&entry, openMode);
}

bool BFile::IsReadable() const
{
	return fCStatus == B_OK && (fMode & 3) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
	return fCStatus == B_OK && (fMode & 3) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	ssize_t result = read(fFd, buffer, size);
	return result >= 0 ? result : errno_to_status(errno);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	ssize_t result = write(fFd, buffer, size);
	return result >= 0 ? result : errno_to_status(errno);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	// pread leaves the file position alone, so a later Read continues where it was.
	ssize_t result = pread(fFd, buffer, size, position);
	return result >= 0 ? result : errno_to_status(errno);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	ssize_t result = pwrite(fFd, buffer, size, position);
	return result >= 0 ? result : errno_to_status(errno);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (fCStatus != B_OK)
		return fCStatus;
	off_t result = lseek(fFd, position, seekMode);
	return result >= 0 ? result : errno_to_status(errno);
}

off_t BFile::Position() const
{
	if (fCStatus != B_OK)
		return fCStatus;
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result >= 0 ? result : errno_to_status(errno);
}

status_t BFile::SetSize(off_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (size < 0)
		return B_BAD_VALUE;
	// Growing the file fills the new part with zeros; the file position stays put, even beyond a
	// smaller end.
	return ftruncate(fFd, size) == 0 ? B_OK : errno_to_status(errno);
}

status_t BFile::GetSize(off_t* size) const
{
	return BNode::GetSize(size);
}
