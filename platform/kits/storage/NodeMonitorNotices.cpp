// The B_NODE_MONITOR messages.
#include "storage/NodeMonitorNotices.h"

#include <NodeMonitor.h>

namespace be::storage::monitor {

namespace {

// Every message of the monitor starts here: the opcode that tells the kinds apart, and one device
// number, sent as an int32.
BMessage notice(int32 opcode, dev_t device)
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", int32(device));
	return message;
}

// Creation and removal carry the same fields and differ only in opcode. Inode numbers go out as
// int64, and the folder's device stands for the node too.
BMessage entry_notice(int32 opcode, const Place& place, ino_t node)
{
	BMessage message = notice(opcode, place.folder.device);
	message.AddInt64("directory", int64(place.folder.node));
	message.AddInt64("node", int64(node));
	message.AddString("name", place.name.c_str());
	return message;
}

} // namespace

BMessage entry_created(const Place& place, ino_t node)
{
	return entry_notice(B_ENTRY_CREATED, place, node);
}

BMessage entry_removed(const Place& place, ino_t node)
{
	return entry_notice(B_ENTRY_REMOVED, place, node);
}

// One device field is enough, since a rename cannot cross file systems. It is taken from the new
// place, and "name" is the new name, with the old one in "from name".
BMessage entry_moved(const Place& from, const Place& to, ino_t node)
{
	BMessage message = notice(B_ENTRY_MOVED, to.folder.device);
	message.AddInt64("from directory", int64(from.folder.node));
	message.AddInt64("to directory", int64(to.folder.node));
	message.AddInt64("node", int64(node));
	message.AddString("name", to.name.c_str());
	message.AddString("from name", from.name.c_str());
	return message;
}

BMessage stat_changed(const node_ref& node)
{
	BMessage message = notice(B_STAT_CHANGED, node.device);
	message.AddInt64("node", int64(node.node));
	return message;
}

BMessage attr_changed(const node_ref& node, const char* attribute)
{
	BMessage message = notice(B_ATTR_CHANGED, node.device);
	message.AddInt64("node", int64(node.node));
	// With no attribute given, the field is left out altogether instead of being sent empty.
	if (attribute != NULL)
		message.AddString("attr", attribute);
	return message;
}

// "device" is the volume that holds the mount point, so "directory" is to be read against it; the
// new volume has a field of its own.
BMessage device_mounted(dev_t device, const node_ref& holder)
{
	BMessage message = notice(B_DEVICE_MOUNTED, holder.device);
	message.AddInt32("new device", int32(device));
	message.AddInt64("directory", int64(holder.node));
	return message;
}

BMessage device_unmounted(dev_t device)
{
	return notice(B_DEVICE_UNMOUNTED, device);
}

} // namespace be::storage::monitor
