/*
 * Gives read access to the typed resources of a file, held in one ResourceMap that each BResources
 * object creates and deletes itself. SetTo() empties the map, checks the file and has the map load
 * it, and the result stays in fInitStatus. The constructor that takes a file cannot return that
 * result, so InitCheck() is the way to learn it. The lookups ask only the map, by type and ID,
 * type and name, index or data pointer, and do not consult fInitStatus.
 */
#include <Resources.h>

#include "app/resources/ResourceMap.h"

#include <File.h>

#include <string.h>

using be::app::resources::ResourceItem;
using be::app::resources::ResourceMap;

BResources::BResources()
	: fMap(new ResourceMap), fInitStatus(B_NO_INIT)
{
}

BResources::BResources(const BFile* file, bool clobber)
	: BResources()
{
	SetTo(file, clobber);
}

BResources::~BResources()
{
	delete fMap;
}

status_t BResources::SetTo(const BFile* file, bool clobber)
{
	// Comes before the checks, so a refused or bad file also drops what an earlier SetTo() had
	// loaded.
	Unset();
	if (clobber)
		return fInitStatus = B_NOT_ALLOWED;
	if (file == nullptr)
		return fInitStatus = B_BAD_VALUE;
	if (file->InitCheck() != B_OK)
		return fInitStatus = B_BAD_VALUE;
	// Reading at a position leaves the file as it was, hence a const file.
	return fInitStatus = fMap->Load(const_cast<BFile*>(file));
}

void BResources::Unset()
{
	fMap->Clear();
	fInitStatus = B_NO_INIT;
}

status_t BResources::InitCheck() const
{
	return fInitStatus;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	const ResourceItem* item = fMap->Find(type, id);
	if (item == nullptr)
		return nullptr;
	if (outSize != nullptr)
		*outSize = item->size;
	return fMap->Data(*item);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	const ResourceItem* item = fMap->Find(type, name);
	if (item == nullptr)
		return nullptr;
	if (outSize != nullptr)
		*outSize = item->size;
	return fMap->Data(*item);
}

status_t BResources::ReadResource(type_code type, int32 id, void* data, off_t offset,
	size_t length)
{
	const ResourceItem* item = fMap->Find(type, id);
	if (item == nullptr)
		return B_ENTRY_NOT_FOUND;
	// An offset equal to the size passes and copies nothing. The sign test has to come first, as
	// the cast would turn a negative offset into a huge one.
	if (offset < 0 || uint64(offset) > item->size)
		return B_BAD_VALUE;
	size_t available = item->size - size_t(offset);
	// A length past the end is cut without telling the caller: 20 bytes from offset 4 of a 10-byte
	// item copy 6 and still give B_OK.
	memcpy(data, static_cast<const uint8*>(fMap->Data(*item)) + offset,
		length < available ? length : available);
	return B_OK;
}

bool BResources::HasResource(type_code type, int32 id)
{
	return fMap->Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name)
{
	return fMap->Find(type, name) != nullptr;
}

namespace {

// Fills in just the results the caller asked for; a null pointer skips that one. The name is
// passed on as the item's own string, not as a copy.
void Report(const ResourceItem& item, type_code* type, int32* id, const char** name,
	size_t* length)
{
	if (type != nullptr)
		*type = item.type;
	if (id != nullptr)
		*id = item.id;
	if (name != nullptr)
		*name = item.name.String();
	if (length != nullptr)
		*length = item.size;
}

} // namespace

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	const ResourceItem* item = fMap->ItemAt(byIndex);
	if (item == nullptr)
		return false;
	Report(*item, typeFound, idFound, nameFound, lengthFound);
	return true;
}

bool BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	for (int32 i = 0; const ResourceItem* item = fMap->ItemAt(i); i++) {
		// Only items of the wanted type lower andIndex, since && skips the decrement for others.
		// With types A, B, A and an andIndex of 1 for A, the first item lowers it to 0 and the
		// third matches.
		if (item->type == byType && andIndex-- == 0) {
			Report(*item, nullptr, idFound, nameFound, lengthFound);
			return true;
		}
	}
	return false;
}

bool BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
	size_t* lengthFound)
{
	const ResourceItem* item = fMap->Find(byType, andId);
	if (item == nullptr)
		return false;
	Report(*item, nullptr, nullptr, nameFound, lengthFound);
	return true;
}

bool BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound,
	size_t* lengthFound)
{
	const ResourceItem* item = fMap->Find(byType, andName);
	if (item == nullptr)
		return false;
	Report(*item, nullptr, idFound, nullptr, lengthFound);
	return true;
}

bool BResources::GetResourceInfo(const void* byPointer, type_code* typeFound, int32* idFound,
	size_t* lengthFound, const char** nameFound)
{
	for (int32 i = 0; const ResourceItem* item = fMap->ItemAt(i); i++) {
		// Only the exact start address of an item's data matches, not an address further inside
		// it.
		if (fMap->Data(*item) == byPointer) {
			Report(*item, typeFound, idFound, nameFound, lengthFound);
			return true;
		}
	}
	return false;
}
