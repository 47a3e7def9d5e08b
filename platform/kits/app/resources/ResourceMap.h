// The resources of one file, read whole into memory and checked once, so
// that later lookups cannot run past anything.
#ifndef APP_RESOURCES_RESOURCE_MAP_H
#define APP_RESOURCES_RESOURCE_MAP_H

#include "app/resources/ResourceFormat.h"

#include <String.h>
#include <SupportDefs.h>

#include <vector>

class BPositionIO;

namespace be::app::resources {

struct ResourceItem {
	type_code type = 0;
	int32 id = 0;
	BString name;
	uint32 offset = 0;
	uint32 size = 0;
};

// Where the blob lies in the file: the ELF section kResourceSection, or
// the whole file when it is a bare blob. B_ENTRY_NOT_FOUND when the file
// has no resources, B_BAD_DATA when its ELF headers do not hold together.
status_t FindResourceBlob(BPositionIO* file, off_t* offset, size_t* size);

class ResourceMap {
public:
	ResourceMap();
	~ResourceMap();
	ResourceMap(const ResourceMap&) = delete;
	ResourceMap& operator=(const ResourceMap&) = delete;

	// B_BAD_DATA for anything that does not follow the layout. The bytes
	// are copied.
	status_t Parse(const void* blob, size_t size);
	status_t Load(BPositionIO* file);
	void Clear();

	int32 CountItems() const;
	const ResourceItem* ItemAt(int32 index) const;
	const ResourceItem* Find(type_code type, int32 id) const;
	const ResourceItem* Find(type_code type, const char* name) const;
	const void* Data(const ResourceItem& item) const;

private:
	status_t Adopt(std::vector<uint8> blob);

	std::vector<uint8> fBlob;
	std::vector<ResourceItem> fItems;
};

} // namespace be::app::resources

#endif
