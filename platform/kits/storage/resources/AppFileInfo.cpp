/*
 * Reads an application's signature, flags, versions, supported types and icons from the resources
 * of its file. SetTo() attaches the file as a node and then its resources, and the status it
 * leaves decides whether the getters do anything. They load a resource by type and name and check
 * its size before copying from it; those that return a status give B_ENTRY_NOT_FOUND for an absent
 * resource and B_BAD_DATA for a malformed one. Both icon getters end in GetIconNamed() and differ
 * only in the name they pass.
 */
#include <AppFileInfo.h>

#include "app/resources/ResourceFormat.h"

#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Resources.h>
#include <StorageDefs.h>

#include <string.h>

#include <string>

namespace res = be::app::resources;

BAppFileInfo::BAppFileInfo()
	: fResources(new BResources), fStatus(B_NO_INIT)
{
}

BAppFileInfo::BAppFileInfo(BFile* file)
	: BAppFileInfo()
{
	SetTo(file);
}

BAppFileInfo::~BAppFileInfo()
{
	delete fResources;
}

status_t BAppFileInfo::SetTo(BFile* file)
{
	// Dropped first, so that a failure below does not leave the previous file's resources
	// attached.
	fResources->Unset();
	fStatus = BNodeInfo::SetTo(file);
	if (fStatus != B_OK)
		return fStatus;
	status_t status = fResources->SetTo(file);
	// Without resources there is simply nothing to report; damaged ones
	// make the whole file unusable as an application.
	if (status != B_OK && status != B_ENTRY_NOT_FOUND)
		fStatus = status;
	return fStatus;
}

status_t BAppFileInfo::InitCheck() const
{
	return fStatus;
}

status_t BAppFileInfo::GetSignature(char* signature) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (signature == nullptr)
		return B_BAD_VALUE;
	size_t size;
	const char* data = static_cast<const char*>(
		fResources->LoadResource(res::kSignatureType, res::kSignatureName, &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	// strnlen() returns size when there is no NUL in the data, which is refused. signature must
	// hold B_MIME_TYPE_LENGTH bytes, so the longest text accepted is one shorter, leaving room for
	// the NUL copied with it.
	size_t length = strnlen(data, size);
	if (length == size || length >= B_MIME_TYPE_LENGTH)
		return B_BAD_DATA;
	memcpy(signature, data, length + 1);
	return B_OK;
}

status_t BAppFileInfo::GetAppFlags(uint32* flags) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (flags == nullptr)
		return B_BAD_VALUE;
	size_t size;
	const void* data = fResources->LoadResource(res::kFlagsType, res::kFlagsName, &size);
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	// Checked before the read, as ReadLe32() is given no length.
	if (size != 4)
		return B_BAD_DATA;
	*flags = res::ReadLe32(static_cast<const uint8*>(data));
	return B_OK;
}

status_t BAppFileInfo::GetVersionInfo(version_info* info, version_kind kind) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (info == nullptr || (kind != B_APP_VERSION_KIND && kind != B_SYSTEM_VERSION_KIND))
		return B_BAD_VALUE;
	size_t size;
	const uint8* data = static_cast<const uint8*>(
		fResources->LoadResource(res::kVersionType, res::kVersionName, &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	if (size == 0 || size % res::kVersionInfoSize != 0)
		return B_BAD_DATA;
	// The resource is a row of equal records with kind as the index. If it holds a single record,
	// index 1 gives an offset equal to size, and that version is reported as absent.
	size_t at = size_t(kind) * res::kVersionInfoSize;
	if (at >= size)
		return B_ENTRY_NOT_FOUND;
	data += at;
	// Five 32-bit numbers fill bytes 0 to 19 and the two texts follow from 20. kVersionInfoSize
	// must cover 20 plus the sizes of both text fields, or the copies would run past the record.
	info->major = res::ReadLe32(data);
	info->middle = res::ReadLe32(data + 4);
	info->minor = res::ReadLe32(data + 8);
	info->variety = res::ReadLe32(data + 12);
	info->internal = res::ReadLe32(data + 16);
	memcpy(info->short_info, data + 20, sizeof(info->short_info));
	memcpy(info->long_info, data + 20 + sizeof(info->short_info), sizeof(info->long_info));
	// A stored text may fill its field without a NUL; its last byte is given up to end it.
	info->short_info[sizeof(info->short_info) - 1] = '\0';
	info->long_info[sizeof(info->long_info) - 1] = '\0';
	return B_OK;
}

namespace {

// Calls each(type) for the NUL-terminated types of the item; false when
// the item is damaged.
template<typename Each>
bool ForEachType(const char* data, size_t size, Each each)
{
	// The last byte must be NUL, or strlen() below would run past the data. "text/plain" and
	// "image/png" with their NULs take 21 bytes, and each is called at 0 and 11. An empty item is
	// valid and makes no calls.
	if (size > 0 && data[size - 1] != '\0')
		return false;
	for (size_t at = 0; at < size; at += strlen(data + at) + 1)
		each(data + at);
	return true;
}

} // namespace

status_t BAppFileInfo::GetSupportedTypes(BMessage* types) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (types == nullptr)
		return B_BAD_VALUE;
	size_t size;
	const char* data = static_cast<const char*>(
		fResources->LoadResource(res::kTypesType, res::kTypesName, &size));
	if (data == nullptr)
		return B_ENTRY_NOT_FOUND;
	status_t status = B_OK;
	// A pass that does nothing but check, so damaged data is refused before anything is added to
	// types.
	if (!ForEachType(data, size, [](const char*) {}))
		return B_BAD_DATA;
	ForEachType(data, size, [&](const char* type) {
		if (status == B_OK)
			status = types->AddString("types", type);
	});
	return status;
}

bool BAppFileInfo::IsSupportedType(const char* type) const
{
	if (fStatus != B_OK || type == nullptr)
		return false;
	size_t size;
	const char* data = static_cast<const char*>(
		fResources->LoadResource(res::kTypesType, res::kTypesName, &size));
	bool found = false;
	// Missing or damaged data leaves found false. MIME types are compared without regard to case.
	if (data != nullptr)
		ForEachType(data, size, [&](const char* each) { found |= strcasecmp(each, type) == 0; });
	return found;
}

status_t BAppFileInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	return GetIconNamed(res::kStandardIconSuffix, icon, which);
}

status_t BAppFileInfo::GetIconForType(const char* type, BBitmap* icon, icon_size which) const
{
	if (type == nullptr)
		return GetIcon(icon, which);
	return GetIconNamed(type, icon, which);
}

status_t BAppFileInfo::GetIconNamed(const char* name, BBitmap* icon, icon_size which) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (icon == nullptr || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	BRect bounds = icon->Bounds();
	// The value of which is also the icon's side in pixels. Bounds are inclusive, so a 32 pixel
	// bitmap has an IntegerWidth() of 31, hence the + 1.
	if (icon->InitCheck() != B_OK || bounds.IntegerWidth() + 1 != which
		|| bounds.IntegerHeight() + 1 != which) {
		return B_BAD_VALUE;
	}
	bool large = which == B_LARGE_ICON;
	std::string fullName = std::string(large ? res::kLargeIconPrefix : res::kMiniIconPrefix)
		+ name;
	size_t size;
	const void* pixels = fResources->LoadResource(
		large ? res::kLargeIconType : res::kMiniIconType, fullName.c_str(), &size);
	if (pixels == nullptr)
		return B_ENTRY_NOT_FOUND;
	// One byte per pixel in B_CMAP8: 32 * 32 makes 1024 bytes for a large icon. Rows have no
	// padding, so which is also the bytes per row passed below.
	if (size != size_t(which) * which)
		return B_BAD_DATA;
	return icon->ImportBits(pixels, int32(size), int32(which), 0, B_CMAP8);
}
