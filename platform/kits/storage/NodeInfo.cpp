/*
 * Keeps a node's MIME type, preferred application and icons in attributes of that node. SetTo()
 * stores the caller's BNode pointer without taking ownership, so the node must outlive its use
 * here, and the accessors return the status SetTo() left before they touch that pointer. Strings
 * pass through read_string() and write_string(); icons pass through a packed buffer of 8-bit
 * pixels. GetTrackerIcon() builds on GetIcon() and draws a default when no usable icon is stored.
 */
#include <NodeInfo.h>

#include <Bitmap.h>
#include <Entry.h>
#include <TypeConstants.h>

#include "storage/DefaultIcons.h"

#include <string.h>
#include <sys/stat.h>

#include <vector>

namespace {

const char kTypeAttribute[] = "BEOS:TYPE";
const char kPreferredAppAttribute[] = "BEOS:PREF_APP";
const char kMiniIconAttribute[] = "BEOS:M:STD_ICON";
const char kLargeIconAttribute[] = "BEOS:L:STD_ICON";
const char kExecutableType[] = "application/x-vnd.Be-elfexecutable";

struct IconAttribute {
	const char* name;
	type_code type;
	int size;
};

status_t icon_attribute(icon_size which, IconAttribute* attribute)
{
	switch (which) {
		case B_MINI_ICON:
			*attribute = {kMiniIconAttribute, B_MINI_ICON_TYPE, 16};
			return B_OK;
		case B_LARGE_ICON:
			*attribute = {kLargeIconAttribute, B_LARGE_ICON_TYPE, 32};
			return B_OK;
	}
	return B_BAD_VALUE;
}

// BRect bounds are inclusive: a bitmap 16 pixels wide has a Width() of 15, hence the + 1.
bool fits_icon(const BBitmap* bitmap, int size)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK || bitmap->ColorSpace() != B_CMAP8)
		return false;
	BRect bounds = bitmap->Bounds();
	return int(bounds.Width()) + 1 == size && int(bounds.Height()) + 1 == size;
}

void store_pixels(BBitmap* bitmap, const uint8* pixels, int size)
{
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	// Rows of the bitmap may be padded, so BytesPerRow() can exceed size and one single copy would
	// skew the picture.
	for (int row = 0; row < size; row++)
		memcpy(bits + row * bitmap->BytesPerRow(), pixels + row * size, size);
}

status_t read_string(const BNode* node, const char* attribute, char* buffer)
{
	if (buffer == NULL)
		return B_BAD_VALUE;
	// Reads one byte less than B_MIME_TYPE_LENGTH to leave room for the terminator added below;
	// the caller's buffer must hold the full B_MIME_TYPE_LENGTH bytes.
	ssize_t length = node->ReadAttr(attribute, B_MIME_STRING_TYPE, 0, buffer,
		B_MIME_TYPE_LENGTH - 1);
	if (length < 0)
		return length;
	buffer[length] = '\0';
	return B_OK;
}

status_t write_string(BNode* node, const char* attribute, const char* value)
{
	// NULL removes the attribute, and one that was not there to begin with counts as success.
	if (value == NULL) {
		status_t status = node->RemoveAttr(attribute);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(value);
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	ssize_t written = node->WriteAttr(attribute, B_MIME_STRING_TYPE, 0, value, length + 1);
	return written < 0 ? status_t(written) : B_OK;
}

be::storage::IconKind kind_of(const BNode* node)
{
	struct stat st;
	if (node->GetStat(&st) != B_OK)
		return be::storage::IconKind::kFile;
	if (S_ISDIR(st.st_mode))
		return be::storage::IconKind::kFolder;
	char type[B_MIME_TYPE_LENGTH];
	// One execute bit of any kind is enough. The type attribute is read only when none is set, and
	// if that read fails the node counts as a plain file.
	if (S_ISREG(st.st_mode)
		&& ((st.st_mode & 0111) != 0
			|| (read_string(node, kTypeAttribute, type) == B_OK
				&& strcmp(type, kExecutableType) == 0)))
		return be::storage::IconKind::kApplication;
	return be::storage::IconKind::kFile;
}

} // namespace

BNodeInfo::BNodeInfo()
	: fNode(NULL), fCStatus(B_NO_INIT)
{
}

BNodeInfo::BNodeInfo(BNode* node)
	: BNodeInfo()
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo()
{
}

status_t BNodeInfo::SetTo(BNode* node)
{
	// Cleared first, so that a failed SetTo() does not leave the previous node in place.
	fNode = NULL;
	if (node == NULL || node->InitCheck() != B_OK)
		return fCStatus = B_BAD_VALUE;
	fNode = node;
	return fCStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const
{
	return fCStatus;
}

status_t BNodeInfo::GetType(char* type) const
{
	return fCStatus != B_OK ? fCStatus : read_string(fNode, kTypeAttribute, type);
}

status_t BNodeInfo::SetType(const char* type)
{
	return fCStatus != B_OK ? fCStatus : write_string(fNode, kTypeAttribute, type);
}

status_t BNodeInfo::GetPreferredApp(char* signature) const
{
	return fCStatus != B_OK ? fCStatus : read_string(fNode, kPreferredAppAttribute, signature);
}

status_t BNodeInfo::SetPreferredApp(const char* signature)
{
	return fCStatus != B_OK ? fCStatus : write_string(fNode, kPreferredAppAttribute, signature);
}

status_t BNodeInfo::GetIcon(BBitmap* icon, icon_size which) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	IconAttribute attribute;
	status_t status = icon_attribute(which, &attribute);
	if (status != B_OK)
		return status;
	if (!fits_icon(icon, attribute.size))
		return B_BAD_VALUE;
	attr_info info;
	status = fNode->GetAttrInfo(attribute.name, &info);
	if (status != B_OK)
		return status;
	// Pixels are stored without padding, one byte each: exactly 256 bytes for a mini icon, 1024
	// for a large one.
	if (info.size != attribute.size * attribute.size)
		return B_BAD_DATA;
	std::vector<uint8> pixels(info.size);
	ssize_t read = fNode->ReadAttr(attribute.name, attribute.type, 0, pixels.data(), info.size);
	// A short read is bad data too; the caller's bitmap is not touched until all pixels have
	// arrived.
	if (read != info.size)
		return read < 0 ? status_t(read) : B_BAD_DATA;
	store_pixels(icon, pixels.data(), attribute.size);
	return B_OK;
}

status_t BNodeInfo::SetIcon(const BBitmap* icon, icon_size which)
{
	if (fCStatus != B_OK)
		return fCStatus;
	IconAttribute attribute;
	status_t status = icon_attribute(which, &attribute);
	if (status != B_OK)
		return status;
	if (icon == NULL) {
		status = fNode->RemoveAttr(attribute.name);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	if (!fits_icon(icon, attribute.size))
		return B_BAD_VALUE;
	std::vector<uint8> pixels(attribute.size * attribute.size);
	const uint8* bits = static_cast<const uint8*>(icon->Bits());
	// Drops the row padding, since GetIcon() accepts only an attribute of exactly size * size
	// bytes.
	for (int row = 0; row < attribute.size; row++)
		memcpy(&pixels[row * attribute.size], bits + row * icon->BytesPerRow(), attribute.size);
	ssize_t written = fNode->WriteAttr(attribute.name, attribute.type, 0, pixels.data(),
		pixels.size());
	return written < 0 ? status_t(written) : B_OK;
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	status_t status = GetIcon(icon, which);
	// A bitmap of the wrong size or color space ends here, because store_pixels() below relies on
	// the checks GetIcon() made. Other failures, such as a missing attribute, lead to the default
	// icon.
	if (status == B_OK || status == B_BAD_VALUE)
		return status;
	std::vector<uint8> pixels(which * which);
	be::storage::draw_default_icon(kind_of(fNode), which, pixels.data());
	store_pixels(icon, pixels.data(), which);
	return B_OK;
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
	// The true makes the entry follow symbolic links, so the icon is that of the link's target.
	BEntry entry(ref, true);
	BNode node(&entry);
	BNodeInfo info(&node);
	status_t status = info.InitCheck();
	// InitCheck() of info would say just B_BAD_VALUE; the node's own status tells why it could not
	// be opened.
	return status == B_OK ? info.GetTrackerIcon(icon, which) : node.InitCheck();
}
