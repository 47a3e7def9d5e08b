// BMessage: construction, copying and the typeless field operations.
#include <Message.h>
#include <Messenger.h>

#include "app/MessageData.h"
#include "app/ReplyTarget.h"

#include <ctype.h>
#include <string.h>

using be::app::Field;
using be::app::MessageData;

namespace {

// Limits that keep a message flattenable and bound what another team can
// make this one allocate.
constexpr size_t kMaxNameLength = B_FIELD_NAME_LENGTH;
// At most 16,777,216 items go into one field; AddData checks this before it appends to an existing
// field.
constexpr int32 kMaxItems = 1 << 24;

// Accepts names of 1 to kMaxNameLength bytes. The scan goes one byte past the limit, so a name of
// exactly that length passes and a longer one fails without being read to its end.
bool valid_name(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	return strnlen(name, kMaxNameLength + 1) <= kMaxNameLength;
}

} // namespace

BMessage::BMessage()
	: what(0), fData(new MessageData)
{
}

BMessage::BMessage(uint32 command)
	: what(command), fData(new MessageData)
{
}

// Assignment writes through fData, so an empty MessageData has to exist before it runs.
BMessage::BMessage(const BMessage& other)
	: what(0), fData(new MessageData)
{
	*this = other;
}

BMessage::~BMessage()
{
	delete fData;
}

void* BMessage::operator new(size_t size)
{
	return ::operator new(size);
}

void BMessage::operator delete(void* message)
{
	::operator delete(message);
}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	const MessageData& from = *other.fData;
	// Fields hold their names and bytes by value, so later changes to either message do not show
	// in the other.
	fData->fields = from.fields;
	fData->currentSpecifier = from.currentSpecifier;
	fData->flags = from.flags;
	fData->dropPoint = from.dropPoint;
	fData->dropOffset = from.dropOffset;
	// The reply target is shared, not duplicated: both messages refer to the same one afterwards.
	fData->replyTarget = from.replyTarget;
	// Each message owns its previous message, so the copy constructor runs again for it, and in
	// turn for the whole chain behind it.
	fData->previous.reset(from.previous ? new BMessage(*from.previous) : nullptr);
	fData->targetToken = from.targetToken;
	return *this;
}

// The first item added under a name creates the field and settles its type, whether it is of fixed
// size, and that size. Later items must fit: after a 4-byte fixed item, an 8-byte one of the same
// type gets B_BAD_VALUE. The count is only a hint for reserving memory.
status_t BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	// B_ANY_TYPE is the wildcard of lookups, so no field may carry it. Empty items are allowed
	// only as variable ones, since read_field rejects a fixed item size of 0.
	if (!valid_name(name) || type == B_ANY_TYPE || data == nullptr || numBytes < 0
		|| (isFixedSize && numBytes == 0) || numBytes > INT32_MAX)
		return B_BAD_VALUE;
	Field* field = fData->Find(name);
	if (field == nullptr) {
		// Growing the vector can move every Field, so Field pointers found earlier must not be
		// used after this.
		field = &fData->fields.emplace_back();
		field->name = name;
		field->type = type;
		field->fixedSize = isFixedSize;
		field->itemSize = isFixedSize ? uint32(numBytes) : 0;
		// Ten 4-byte items reserve 40 bytes at once; hints outside 2 to 255 are ignored.
		if (count > 1 && count < 256)
			field->bytes.reserve(size_t(count) * size_t(numBytes));
	} else if (field->type != type) {
		return B_BAD_TYPE;
	} else if (field->fixedSize && size_t(numBytes) != field->itemSize) {
		return B_BAD_VALUE;
	} else if (field->count >= kMaxItems
		|| field->bytes.size() + size_t(numBytes) > size_t(INT32_MAX)) {
		// Holding the buffer to INT32_MAX bytes also keeps the end offsets within uint32.
		return B_NO_MEMORY;
	}
	field->Append(data, size_t(numBytes));
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Hands out a pointer into the field's own buffer, not a copy; it holds only until the field is
// changed or removed. On failure the outputs are left untouched.
status_t BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const Field* field = nullptr;
	status_t status = fData->FindTyped(name, type, &field);
	if (status != B_OK)
		return status;
	// ItemData and ItemLength do not check the index themselves.
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	*data = field->ItemData(index);
	if (numBytes != nullptr)
		*numBytes = ssize_t(field->ItemLength(index));
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	// FindTyped would let B_ANY_TYPE match a field of whatever type, so a replacement has to name
	// the real one.
	if (data == nullptr || numBytes < 0 || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	const Field* found = nullptr;
	status_t status = fData->FindTyped(name, type, &found);
	if (status != B_OK)
		return status;
	Field* field = const_cast<Field*>(found);
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	if (field->fixedSize && size_t(numBytes) != field->itemSize)
		return B_BAD_VALUE;
	// The old item is part of the buffer, so the subtraction cannot wrap: 100 bytes with a 10-byte
	// item replaced by 30 bytes makes 120.
	if (field->bytes.size() - field->ItemLength(index) + size_t(numBytes) > size_t(INT32_MAX))
		return B_NO_MEMORY;
	field->Replace(index, data, size_t(numBytes));
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fData->Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || index >= field->count)
		return B_BAD_INDEX;
	field->Remove(index);
	// A field without items is dropped, because read_field refuses a count of 0. The pointer
	// difference gives the field's index, and the order of the others is kept.
	if (field->count == 0)
		fData->fields.erase(fData->fields.begin() + (field - fData->fields.data()));
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fData->Find(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	fData->fields.erase(fData->fields.begin() + (field - fData->fields.data()));
	return B_OK;
}

// Clears only the fields and the specifier index. The command, flags, drop data, reply target and
// previous message stay, which is why read_message resets several of them itself.
status_t BMessage::MakeEmpty()
{
	fData->fields.clear();
	fData->currentSpecifier = -1;
	return B_OK;
}

status_t BMessage::Rename(const char* oldEntry, const char* newEntry)
{
	if (oldEntry == nullptr || !valid_name(newEntry))
		return B_BAD_VALUE;
	Field* field = fData->Find(oldEntry);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Find returns the first match, so a second field of the same name could not be reached by
	// name. Renaming a field to its present name ends here too.
	if (fData->Find(newEntry) != nullptr)
		return B_NAME_IN_USE;
	field->name = newEntry;
	return B_OK;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const Field* field = nullptr;
	return fData->FindTyped(name, type, &field) == B_OK && index >= 0 && index < field->count;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	return GetInfo(typeRequested, index, const_cast<const char**>(nameFound), typeFound,
		countFound);
}

// The index counts only fields of the requested type: with int32 a, string b, int32 c, asking for
// int32 at index 1 finds c. The name points into the field, so it must not be kept across changes
// to the message.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (const Field& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = field.count;
		return B_OK;
	}
	// B_BAD_TYPE means no field has that type; B_BAD_INDEX means there are some, but fewer than
	// asked for.
	return seen == 0 && typeRequested != B_ANY_TYPE ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, static_cast<bool*>(nullptr));
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, nullptr, fixedSize);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
	bool* fixedSize) const
{
	const Field* field = nullptr;
	status_t status = fData->FindTyped(name, B_ANY_TYPE, &field);
	if (status != B_OK)
		return status;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = field->count;
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return int32(fData->fields.size());
	int32 count = 0;
	for (const Field& field : fData->fields)
		count += field.type == type ? 1 : 0;
	return count;
}

bool BMessage::IsEmpty() const
{
	return fData->fields.empty();
}

// The kits' own codes are '_' and three capitals.
bool BMessage::IsSystem() const
{
	if ((what >> 24) != '_')
		return false;
	for (int shift = 16; shift >= 0; shift -= 8) {
		// The mask keeps the value within 0 to 255, as isupper requires. kQuitLooper, '_QIT',
		// passes all three rounds.
		if (!isupper(int((what >> shift) & 0xff)))
			return false;
	}
	return true;
}

bool BMessage::IsReply() const
{
	return (fData->flags & be::app::kMessageIsReply) != 0;
}

bool BMessage::WasDelivered() const
{
	return (fData->flags & be::app::kMessageWasDelivered) != 0;
}

bool BMessage::IsSourceWaiting() const
{
	return fData->replyTarget && fData->replyTarget->IsWaiting();
}

bool BMessage::IsSourceRemote() const
{
	return fData->replyTarget && fData->replyTarget->IsRemote();
}

BMessenger BMessage::ReturnAddress() const
{
	return fData->replyTarget ? fData->replyTarget->ReturnAddress() : BMessenger();
}

// The result is NULL when there is none; it still belongs to this message and goes away with it.
const BMessage* BMessage::Previous() const
{
	return fData->previous.get();
}

bool BMessage::WasDropped() const
{
	return (fData->flags & be::app::kMessageWasDropped) != 0;
}

// Does not look at the dropped flag, but returns whatever point is stored.
BPoint BMessage::DropPoint(BPoint* offset) const
{
	if (offset != nullptr)
		*offset = fData->dropOffset;
	return fData->dropPoint;
}
