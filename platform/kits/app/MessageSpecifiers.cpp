// Scripting specifiers: messages in the "specifiers" field, resolved from
// the last one added towards the first.
#include <Message.h>

#include "app/MessageData.h"

using be::app::MessageData;

namespace {

// Treats the "specifiers" field as a stack with a movable top, held as an index in
// currentSpecifier. The AddSpecifier overloads build a specifier message and pass it to the first
// one, which appends it and makes it current. PopSpecifier moves the index down without removing
// anything, and GetCurrentSpecifier reads the entry it points at. An index below zero means that
// no specifier is left.
constexpr const char* kSpecifiers = "specifiers";

} // namespace

status_t BMessage::AddSpecifier(const BMessage* specifier)
{
	if (specifier == nullptr)
		return B_BAD_VALUE;
	status_t status = AddMessage(kSpecifiers, specifier);
	if (status != B_OK)
		return status;
	type_code type;
	int32 count = 0;
	GetInfo(kSpecifiers, &type, &count);
	// The new one becomes current even after pops: with three stored and index 0, adding a fourth
	// sets the index to 3.
	fData->currentSpecifier = count - 1;
	return B_OK;
}

status_t BMessage::AddSpecifier(const char* property)
{
	BMessage specifier(B_DIRECT_SPECIFIER);
	status_t status = specifier.AddString("property", property);
	return status == B_OK ? AddSpecifier(&specifier) : status;
}

status_t BMessage::AddSpecifier(const char* property, int32 index)
{
	BMessage specifier(B_INDEX_SPECIFIER);
	status_t status = specifier.AddString("property", property);
	if (status == B_OK)
		status = specifier.AddInt32("index", index);
	return status == B_OK ? AddSpecifier(&specifier) : status;
}

status_t BMessage::AddSpecifier(const char* property, int32 index, int32 range)
{
	if (range < 0)
		return B_BAD_VALUE;
	BMessage specifier(B_RANGE_SPECIFIER);
	status_t status = specifier.AddString("property", property);
	if (status == B_OK)
		status = specifier.AddInt32("index", index);
	if (status == B_OK)
		status = specifier.AddInt32("range", range);
	return status == B_OK ? AddSpecifier(&specifier) : status;
}

status_t BMessage::AddSpecifier(const char* property, const char* name)
{
	BMessage specifier(B_NAME_SPECIFIER);
	status_t status = specifier.AddString("property", property);
	if (status == B_OK)
		status = specifier.AddString("name", name);
	return status == B_OK ? AddSpecifier(&specifier) : status;
}

status_t BMessage::SetCurrentSpecifier(int32 index)
{
	type_code type;
	int32 count = 0;
	if (GetInfo(kSpecifiers, &type, &count) != B_OK || type != B_MESSAGE_TYPE)
		return B_BAD_SCRIPT_SYNTAX;
	// The index may go up again as well as down, since popped specifiers are still in the field.
	if (index < 0 || index >= count)
		return B_BAD_INDEX;
	fData->currentSpecifier = index;
	return B_OK;
}

status_t BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what,
	const char** property) const
{
	if (!HasSpecifiers())
		return B_BAD_SCRIPT_SYNTAX;
	if (index != nullptr)
		*index = fData->currentSpecifier;
	if (specifier == nullptr && what == nullptr && property == nullptr)
		return B_OK;
	// The property string handed out points into the message it was found in, so that message must
	// outlive this call. Without one from the caller, a copy is kept in fData, and the pointer is
	// good until the next such call replaces it.
	BMessage* target = specifier;
	if (target == nullptr) {
		fData->currentSpecifierCopy = std::make_unique<BMessage>();
		target = fData->currentSpecifierCopy.get();
	}
	status_t status = FindMessage(kSpecifiers, fData->currentSpecifier, target);
	if (status != B_OK)
		return B_BAD_SCRIPT_SYNTAX;
	if (what != nullptr)
		*what = int32(target->what);
	// A specifier without a property is no error: the caller gets a null pointer and B_OK.
	if (property != nullptr && target->FindString("property", property) != B_OK)
		*property = nullptr;
	return B_OK;
}

bool BMessage::HasSpecifiers() const
{
	return fData->currentSpecifier >= 0 && HasMessage(kSpecifiers, fData->currentSpecifier);
}

status_t BMessage::PopSpecifier()
{
	if (fData->currentSpecifier < 0)
		return B_BAD_VALUE;
	// Popping index 0 leaves -1, after which HasSpecifiers is false and another pop gives
	// B_BAD_VALUE.
	fData->currentSpecifier--;
	return B_OK;
}
