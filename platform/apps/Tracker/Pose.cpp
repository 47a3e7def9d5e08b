/*
 * Changing the name or label also drops the cached width, so the next drawing measures the text
 * again.
 */
#include "Pose.h"

namespace tracker {

Pose::Pose(const char* name, const node_ref& node, PoseKind kind, const BBitmap* icon)
	:
	fName(name),
	fNode(node),
	fIcon(icon),
	fKind(kind)
{
}

void Pose::SetName(const char* name)
{
	fName = name;
	fLabelWidth = -1;
}

void Pose::SetLabel(const char* label)
{
	fLabel = label;
	fLabelWidth = -1;
}

} // namespace tracker
