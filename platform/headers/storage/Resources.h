// Resources.h - BResources, the typed, numbered and named data items
// carried inside a file.
//
// Executables and shared objects carry them in an ELF section that the
// build writes (see the rescomp tool); a file made only of resources works
// too. Reading only: the items are read once, when the file is set, and
// the pointers LoadResource() hands out stay valid until the next SetTo().
#ifndef _RESOURCES_H
#define _RESOURCES_H

#include <SupportDefs.h>


class BFile;

namespace be::app::resources {
class ResourceMap;
}

class BResources {
public:
	BResources();
	// clobber (start with no resources) needs writing, which this platform
	// does not do: B_NOT_ALLOWED.
	BResources(const BFile* file, bool clobber = false);
	virtual ~BResources();

	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;

	// B_ENTRY_NOT_FOUND for a file without resources, B_BAD_DATA for
	// damaged ones, B_BAD_VALUE for NULL or an unready file.
	status_t SetTo(const BFile* file, bool clobber = false);
	void Unset();
	status_t InitCheck() const;

	// The item's bytes, owned by this object; NULL when there is none.
	const void* LoadResource(type_code type, int32 id, size_t* outSize);
	const void* LoadResource(type_code type, const char* name, size_t* outSize);

	// Copies up to length bytes from offset into the item; B_BAD_VALUE
	// past its end, B_ENTRY_NOT_FOUND without it.
	status_t ReadResource(type_code type, int32 id, void* data, off_t offset, size_t length);

	bool HasResource(type_code type, int32 id);
	bool HasResource(type_code type, const char* name);

	// By index over all items, by index among one type's, by type and id,
	// by type and name, and by a pointer LoadResource() returned. Any out
	// pointer may be NULL; names stay valid like the data.
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	bool GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
		const char** nameFound, size_t* lengthFound);
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
		size_t* lengthFound);
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
		size_t* lengthFound);
	bool GetResourceInfo(const void* byPointer, type_code* typeFound, int32* idFound,
		size_t* lengthFound, const char** nameFound);

private:
	be::app::resources::ResourceMap* fMap;
	status_t fInitStatus;
};

#endif // _RESOURCES_H
