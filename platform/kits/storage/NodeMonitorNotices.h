// The B_NODE_MONITOR messages, field by field as BeOS sends them.
#ifndef STORAGE_NODE_MONITOR_NOTICES_H
#define STORAGE_NODE_MONITOR_NOTICES_H

#include <Message.h>
#include <Node.h>

#include <string>

namespace be::storage::monitor {

// Where an entry is: its folder and its name there.
struct Place {
	node_ref folder;
	std::string name;

	bool Known() const { return !name.empty(); }
	bool operator==(const Place& other) const
	{
		return folder == other.folder && name == other.name;
	}
};

BMessage entry_created(const Place& place, ino_t node);
BMessage entry_removed(const Place& place, ino_t node);
BMessage entry_moved(const Place& from, const Place& to, ino_t node);
BMessage stat_changed(const node_ref& node);
// attribute NULL when the change could not be told apart.
BMessage attr_changed(const node_ref& node, const char* attribute);
BMessage device_mounted(dev_t device, const node_ref& holder);
BMessage device_unmounted(dev_t device);

} // namespace be::storage::monitor

#endif
