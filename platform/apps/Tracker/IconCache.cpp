/*
 * Finds the shared bitmap for a node: the icon in its own attributes first, else the default of
 * its kind. Both ways end in a map that is filled on first use under fLock. Nothing is taken out
 * of the maps, so a returned pointer stays good and the caller must not delete it.
 */
#include "IconCache.h"

#include <NodeInfo.h>
#include <TypeConstants.h>

#include <string.h>

namespace tracker {

namespace {

const char* icon_attribute(int32 size)
{
	return size == 16 ? "BEOS:M:STD_ICON" : "BEOS:L:STD_ICON";
}

type_code icon_type(int32 size)
{
	return size == 16 ? B_MINI_ICON_TYPE : B_LARGE_ICON_TYPE;
}

std::unique_ptr<BBitmap> make_icon(int32 size)
{
	return std::make_unique<BBitmap>(BRect(0, 0, size - 1, size - 1), B_CMAP8);
}

} // namespace

IconCache& IconCache::Default()
{
	// Not deleted at exit, so threads still running then can go on using it.
	static IconCache* cache = new IconCache;
	return *cache;
}

const BBitmap* IconCache::IconFor(BNode& node, PoseKind kind, int32 size)
{
	// A link passed as kLink gets NULL too: the caller has to pass its target instead.
	if (kind == PoseKind::kBrokenLink || kind == PoseKind::kLink)
		return nullptr;
	uint8 bits[32 * 32];
	ssize_t length = size * size;
	if (node.ReadAttr(icon_attribute(size), icon_type(size), 0, bits, length) == length)
		return _Intern(bits, size);
	return _Default(node, kind, size);
}

const BBitmap* IconCache::_Intern(const uint8* bits, int32 size)
{
	// The pixels are the key: 256 bytes or 1024, so the two sizes never meet.
	std::string key(reinterpret_cast<const char*>(bits), size_t(size * size));
	std::lock_guard<std::mutex> lock(fLock);
	std::unique_ptr<BBitmap>& icon = fOwn[key];
	if (!icon) {
		icon = make_icon(size);
		icon->SetBits(bits, size * size, 0, B_CMAP8);
	}
	return icon.get();
}

// The platform's icon for the kind, made the first time from a node of
// that kind that has no icon of its own, so that the kit gives its default.
const BBitmap* IconCache::_Default(BNode& node, PoseKind kind, int32 size)
{
	// Sizes stay below 64, so no two pairs share a key: kFolder (1) gives 80 at size 16 and 96 at
	// 32.
	int32 key = int32(kind) * 64 + size;
	std::lock_guard<std::mutex> lock(fLock);
	std::unique_ptr<BBitmap>& icon = fDefaults[key];
	if (!icon) {
		icon = make_icon(size);
		BNodeInfo info(&node);
		if (info.GetTrackerIcon(icon.get(), size == 16 ? B_MINI_ICON : B_LARGE_ICON) != B_OK)
			memset(icon->Bits(), B_TRANSPARENT_MAGIC_CMAP8, size_t(size * size));
	}
	return icon.get();
}

} // namespace tracker
