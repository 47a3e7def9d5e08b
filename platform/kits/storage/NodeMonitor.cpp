// watch_node() and stop_watching(): the public face of the team's monitor.
#include <NodeMonitor.h>

#include <Errors.h>

#include "storage/NodeMonitorEngine.h"

using be::storage::monitor::Engine;

namespace {

// Turns every failure of the BMessenger constructor into B_BAD_VALUE. The target is assigned even
// then, so callers look at the status first.
status_t messenger_for(const BHandler* handler, const BLooper* looper, BMessenger* target)
{
	status_t status;
	*target = BMessenger(handler, looper, &status);
	return status == B_OK ? B_OK : B_BAD_VALUE;
}

} // namespace

// Flags add to those the target already has on this node; B_STOP_WATCHING instead ends its watch
// there.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	return Engine::Team().Watch(node, flags, target);
}

status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper)
{
	BMessenger target;
	status_t status = messenger_for(handler, looper, &target);
	return status == B_OK ? watch_node(node, flags, target) : status;
}

status_t stop_watching(BMessenger target)
{
	// Only the team is checked, not IsValid(), so a target that has since gone can still be
	// removed.
	if (target.Team() < 0)
		return B_BAD_VALUE;
	return Engine::Team().StopWatching(target);
}

status_t stop_watching(const BHandler* handler, const BLooper* looper)
{
	BMessenger target;
	status_t status = messenger_for(handler, looper, &target);
	return status == B_OK ? stop_watching(target) : status;
}
