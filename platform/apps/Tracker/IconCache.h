// The icons that poses draw, shared: one bitmap for each kind's default
// icon and one for each distinct icon that nodes carry, so that a folder
// of 100,000 files costs one icon, not 100,000.
#ifndef TRACKER_ICON_CACHE_H
#define TRACKER_ICON_CACHE_H

#include <Bitmap.h>
#include <Node.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tracker {

enum class PoseKind : uint8 { kFile, kFolder, kExecutable, kLink, kBrokenLink };

class IconCache {
public:
	// The one cache of the team; safe to use from any thread.
	static IconCache& Default();

	// The node's own icon of that size (16 or 32), else the default icon
	// of its kind (file, folder or executable); for a link pass its
	// target's node and kind. NULL for a broken link, which the icon view
	// draws itself.
	const BBitmap* IconFor(BNode& node, PoseKind kind, int32 size);

private:
	const BBitmap* _Default(BNode& node, PoseKind kind, int32 size);
	const BBitmap* _Intern(const uint8* bits, int32 size);

	std::mutex fLock;
	std::unordered_map<std::string, std::unique_ptr<BBitmap>> fOwn;
	std::unordered_map<int32, std::unique_ptr<BBitmap>> fDefaults;
};

} // namespace tracker

#endif
