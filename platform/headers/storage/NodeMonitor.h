// NodeMonitor.h - being told when nodes and folders change.
//
// watch_node() asks for B_NODE_MONITOR messages about one node, sent to a
// target: a folder's entries coming and going (B_WATCH_DIRECTORY), the
// node's own name or place (B_WATCH_NAME), its stat (B_WATCH_STAT), its
// attributes (B_WATCH_ATTR); with B_WATCH_MOUNT (node may be NULL) volumes
// mounted and unmounted. Flags add up over calls for one node and target;
// B_STOP_WATCHING ends that node's watch for the target, stop_watching()
// every watch of the target. A removed node's watches end by themselves.
//
// Messages: "opcode" (int32), "device" (int32), nodes and folders int64.
//   B_ENTRY_CREATED   "device", "directory", "node", "name"
//   B_ENTRY_REMOVED   "device", "directory", "node", "name"
//   B_ENTRY_MOVED     "device", "from directory", "to directory", "node",
//                     "name" (the new one), "from name"
//   B_STAT_CHANGED    "device", "node"
//   B_ATTR_CHANGED    "device", "node", "attr" (the attribute's name)
//   B_DEVICE_MOUNTED  "new device", "device" and "directory" (the folder
//                     that holds the mount point)
//   B_DEVICE_UNMOUNTED "device"
//
// Messages already on their way may still arrive after a watch ends.
#ifndef _NODE_MONITOR_H
#define _NODE_MONITOR_H

#include <Messenger.h>
#include <Node.h>

#pragma GCC system_header

enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
	B_WATCH_MOUNT = 0x0010
};

enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
	B_DEVICE_MOUNTED = 6,
	B_DEVICE_UNMOUNTED = 7
};

enum {
	B_NODE_MONITOR = 'NDMN'
};

// B_OK; B_BAD_VALUE for a missing node or an invalid target;
// B_ENTRY_NOT_FOUND when the node cannot be found; B_NO_MORE_FDS when the
// system's limit on watches is reached.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper = NULL);

status_t stop_watching(BMessenger target);
status_t stop_watching(const BHandler* handler, const BLooper* looper = NULL);

#endif // _NODE_MONITOR_H
