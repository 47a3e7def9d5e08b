// The typed Add, Find, Replace and Has calls, on top of AddData and FindData.
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <String.h>

#include "app/MessageData.h"
#include "app/MessengerPrivate.h"

#include <string.h>

#include <vector>

namespace {

// Turns typed values into the raw bytes of message items and back. Plain values of fixed size go
// through add_value, find_value and replace_value, and the macro below stamps out their public
// methods. Pointers and messengers are first converted to a fixed form and use the same helpers,
// while strings, refs and flattened messages vary in length and call AddData, FindData and
// ReplaceData themselves. Calls without an index work on item 0.
template<typename T>
status_t find_value(const BMessage* message, const char* name, type_code type,
	int32 index, T* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = message->FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	// FindData matches name and type but the length is the sender's, so it is checked before the
	// copy. The value is left untouched on any error.
	if (size != ssize_t(sizeof(T)))
		return B_BAD_DATA;
	// Copied because the stored bytes need not be aligned for T.
	memcpy(value, data, sizeof(T));
	return B_OK;
}

// A bool is kept as one byte; any non-zero byte (as another team may send)
// reads as true.
template<>
status_t find_value<bool>(const BMessage* message, const char* name, type_code type,
	int32 index, bool* value)
{
	// Reading into a uint8 picks the general template, still with the caller's type code. Copying
	// a byte such as 2 straight into a bool would be undefined behaviour.
	uint8 byte = 0;
	status_t status = value == nullptr ? B_BAD_VALUE
		: find_value(message, name, type, index, &byte);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

template<typename T>
status_t add_value(BMessage* message, const char* name, type_code type, const T& value)
{
	// The last argument declares the items to be of fixed size. T is deduced from the value, so
	// its type decides how many bytes are stored, and it must be trivially copyable.
	return message->AddData(name, type, &value, sizeof(T), true);
}

template<typename T>
status_t replace_value(BMessage* message, const char* name, type_code type, int32 index,
	const T& value)
{
	return message->ReplaceData(name, type, index, &value, sizeof(T));
}

// The stored form of a messenger, 12 bytes without padding. PrintToStream reads the same three
// values at offsets 0, 4 and 8, so a change of order or size must be made there too.
struct FlatMessenger {
	int32 team;
	int32 looperToken;
	int32 handlerToken;
};

FlatMessenger to_flat(const BMessenger& messenger)
{
	return FlatMessenger{messenger.Team(), be::app::MessengerAccess::LooperToken(messenger),
		be::app::MessengerAccess::HandlerToken(messenger)};
}

// A ref is kept as int64 device, int64 directory, name NUL, path hint NUL.
std::vector<char> ref_item(const entry_ref& ref)
{
	const char* name = ref.name != nullptr ? ref.name : "";
	size_t nameLength = strlen(name);
	// Zero-filled, so both NULs are in place once the name is copied, and the path hint stays
	// empty. The name "a.txt" gives 16 + 5 + 2 = 23 bytes.
	std::vector<char> item(16 + nameLength + 2, '\0');
	// Widened to int64 first, so the layout does not depend on the width of dev_t and ino_t.
	int64 device = ref.device;
	int64 directory = int64(ref.directory);
	memcpy(item.data(), &device, 8);
	memcpy(item.data() + 8, &directory, 8);
	memcpy(item.data() + 16, name, nameLength);
	return item;
}

status_t ref_from_item(const char* data, size_t size, entry_ref* ref)
{
	const char* name = data + 16;
	// The size test must come first: it keeps size - 16 from wrapping round and the other reads
	// inside the item. 18 bytes is a ref with an empty name and an empty hint.
	if (size < 18 || memchr(name, '\0', size - 16) == nullptr || data[size - 1] != '\0')
		return B_BAD_DATA;
	int64 device;
	int64 directory;
	memcpy(&device, data, 8);
	memcpy(&directory, data + 8, 8);
	ref->device = dev_t(device);
	ref->directory = ino_t(directory);
	// An empty name becomes null again, the reverse of ref_item, which stores a null name as "".
	// The path hint is not read.
	return ref->set_name(name[0] != '\0' ? name : nullptr);
}

} // namespace

// For one type this defines Add, Find and Replace with and without an index, and Has. Type must
// match the parameter type declared in the header, and its size is the size of the stored item.
#define BE_MESSAGE_VALUE_TYPE(Name, Type, typeCode) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return add_value(this, name, typeCode, value); \
	} \
	status_t BMessage::Find##Name(const char* name, Type* value) const \
	{ \
		return find_value(this, name, typeCode, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const \
	{ \
		return find_value(this, name, typeCode, index, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return replace_value(this, name, typeCode, 0, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value) \
	{ \
		return replace_value(this, name, typeCode, index, value); \
	} \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasData(name, typeCode, index); \
	}

// Each line expands to seven methods, so (Int32, int32, B_INT32_TYPE) defines AddInt32, two of
// FindInt32, two of ReplaceInt32 and HasInt32 among them.
BE_MESSAGE_VALUE_TYPE(Rect, BRect, B_RECT_TYPE)
BE_MESSAGE_VALUE_TYPE(Point, BPoint, B_POINT_TYPE)
BE_MESSAGE_VALUE_TYPE(Int8, int8, B_INT8_TYPE)
BE_MESSAGE_VALUE_TYPE(UInt8, uint8, B_UINT8_TYPE)
BE_MESSAGE_VALUE_TYPE(Int16, int16, B_INT16_TYPE)
BE_MESSAGE_VALUE_TYPE(UInt16, uint16, B_UINT16_TYPE)
BE_MESSAGE_VALUE_TYPE(Int32, int32, B_INT32_TYPE)
BE_MESSAGE_VALUE_TYPE(UInt32, uint32, B_UINT32_TYPE)
BE_MESSAGE_VALUE_TYPE(Int64, int64, B_INT64_TYPE)
BE_MESSAGE_VALUE_TYPE(UInt64, uint64, B_UINT64_TYPE)
BE_MESSAGE_VALUE_TYPE(Bool, bool, B_BOOL_TYPE)
BE_MESSAGE_VALUE_TYPE(Float, float, B_FLOAT_TYPE)
BE_MESSAGE_VALUE_TYPE(Double, double, B_DOUBLE_TYPE)

#undef BE_MESSAGE_VALUE_TYPE

// Pointers travel as 8 bytes whatever the machine.

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The step through uintptr_t widens without sign extension, so a 32-bit address of 0x80000000
	// is stored with its upper half zero. The cast to uint64 also makes add_value store 8 bytes.
	return add_value(this, name, B_POINTER_TYPE, uint64(uintptr_t(pointer)));
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	// The item is read as a uint64 and then narrowed; reading it straight into a void* would fail
	// the size check where pointers have 4 bytes.
	uint64 value = 0;
	status_t status = pointer == nullptr ? B_BAD_VALUE
		: find_value(this, name, B_POINTER_TYPE, index, &value);
	if (status == B_OK)
		*pointer = reinterpret_cast<void*>(uintptr_t(value));
	return status;
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	// The same conversion as in AddPointer, so that the replaced item keeps its 8 bytes.
	return replace_value(this, name, B_POINTER_TYPE, index, uint64(uintptr_t(pointer)));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// Messengers.

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	return add_value(this, name, B_MESSENGER_TYPE, to_flat(messenger));
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	// Left unset, as it is read only after find_value has returned B_OK and filled it.
	FlatMessenger flat;
	status_t status = messenger == nullptr ? B_BAD_VALUE
		: find_value(this, name, B_MESSENGER_TYPE, index, &flat);
	// The tokens are taken as stored, with no check that the target exists; BMessenger::IsValid
	// tells that.
	if (status == B_OK)
		*messenger = be::app::MessengerAccess::Make(flat.team, flat.looperToken, flat.handlerToken);
	return status;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	// Converted to the same 12 bytes as in AddMessenger, so FindMessenger accepts the replaced
	// item.
	return replace_value(this, name, B_MESSENGER_TYPE, index, to_flat(messenger));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

// Strings keep their NUL, so that Find can hand out the stored bytes.

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The length counts the NUL, so "abc" is stored as 4 bytes and an empty string as 1. Items may
	// differ in length, hence the false for fixed size.
	return AddData(name, B_STRING_TYPE, string, ssize_t(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1, false);
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The pointer handed out leads into the message's own storage. It is not the caller's to free,
	// and a caller who needs the text beyond the life of the field must copy it.
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Another sender may have left out the NUL, and callers will read up to it. The test for size
	// 0 comes first, as there is no last byte to look at then.
	if (size == 0 || static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = static_cast<const char*>(data);
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* found = nullptr;
	status_t status = string == nullptr ? B_BAD_VALUE : FindString(name, index, &found);
	// SetTo copies the text, so unlike the const char* form the result does not depend on the
	// message afterwards.
	if (status == B_OK)
		string->SetTo(found);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The new string may be longer or shorter than the one it replaces, so its own length is
	// passed, NUL included.
	return ReplaceData(name, B_STRING_TYPE, index, string, ssize_t(strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

// Refs.

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// The item must live until AddData returns, as item.data() points into it.
	std::vector<char> item = ref_item(*ref);
	return AddData(name, B_REF_TYPE, item.data(), ssize_t(item.size()), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The stored length goes along, because the parser has to find the NULs inside the item. A
	// malformed ref gives B_BAD_DATA.
	return ref_from_item(static_cast<const char*>(data), size_t(size), ref);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<char> item = ref_item(*ref);
	return ReplaceData(name, B_REF_TYPE, index, item.data(), ssize_t(item.size()));
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

// Messages are kept flattened, as they would travel.

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	std::vector<char> flat;
	// The message is flattened before this one is changed, so a failure leaves the field as it
	// was. What is stored is a snapshot: later changes to the source do not show in it.
	status_t status = message == nullptr ? B_BAD_VALUE : be::app::flatten_to(*message, &flat);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, flat.data(), ssize_t(flat.size()), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The caller's message is rebuilt from the stored bytes, so changing it does not alter the
	// field. ReplaceMessage puts a changed one back.
	return be::app::unflatten_from(message, data, size_t(size));
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	std::vector<char> flat;
	// Flattened in full before the old item is touched, so an error here keeps the old item.
	status_t status = message == nullptr ? B_BAD_VALUE : be::app::flatten_to(*message, &flat);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, flat.data(), ssize_t(flat.size()));
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}
