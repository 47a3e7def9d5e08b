/*
 * Answers questions about a node's kind, ownership, size and times from the stat structure that
 * GetStat() fills. The kind tests go through has_kind() and most getters through stat_field(),
 * which differ in how they report a failure. Each query calls GetStat() again and keeps nothing
 * here, so two answers may describe different moments.
 */
#include <Statable.h>

#include <Node.h>
#include <Volume.h>

BStatable::~BStatable()
{
}

namespace {

// A null value is refused before GetStat() is called, and *value is written only on success.
template<typename Value, typename Field>
status_t stat_field(const BStatable& node, Value* value, Field field)
{
	if (value == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = node.GetStat(&st);
	if (status == B_OK)
		*value = field(st);
	return status;
}

// Kinds share bits: S_IFLNK (0120000) contains S_IFREG (0100000), so the masked mode is compared
// whole. A failed GetStat() also gives false.
bool has_kind(const BStatable& node, mode_t kind)
{
	struct stat st;
	return node.GetStat(&st) == B_OK && (st.st_mode & S_IFMT) == kind;
}

} // namespace

bool BStatable::IsFile() const
{
	return has_kind(*this, S_IFREG);
}

bool BStatable::IsDirectory() const
{
	return has_kind(*this, S_IFDIR);
}

bool BStatable::IsSymLink() const
{
	return has_kind(*this, S_IFLNK);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	return stat_field(*this, ref, [](const struct stat& st) {
		node_ref result;
		result.device = st.st_dev;
		result.node = st.st_ino;
		return result;
	});
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	return stat_field(*this, owner, [](const struct stat& st) { return st.st_uid; });
}

status_t BStatable::GetGroup(gid_t* group) const
{
	return stat_field(*this, group, [](const struct stat& st) { return st.st_gid; });
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	// Mode 0100644 gives 0644; the set-id and sticky bits stay in.
	return stat_field(*this, permissions,
		[](const struct stat& st) { return mode_t(st.st_mode & ~S_IFMT); });
}

status_t BStatable::GetSize(off_t* size) const
{
	return stat_field(*this, size, [](const struct stat& st) { return st.st_size; });
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	return stat_field(*this, mtime, [](const struct stat& st) { return st.st_mtime; });
}

status_t BStatable::GetCreationTime(time_t* ctime) const
{
	return stat_field(*this, ctime, [](const struct stat& st) { return st.st_ctime; });
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
	return stat_field(*this, atime, [](const struct stat& st) { return st.st_atime; });
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	if (volume == NULL)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	// SetTo() can fail as well, so its status is the result.
	return status == B_OK ? volume->SetTo(st.st_dev) : status;
}
