// BPropertyInfo: matching a scripting request against a property table.
#include <Message.h>
#include <PropertyInfo.h>

#include <stdlib.h>
#include <string.h>

namespace {

// A list of up to ten codes, ended by the first 0; empty accepts anything.
bool list_accepts(const uint32* list, uint32 code)
{
	if (list[0] == 0)
		return true;
	for (int i = 0; i < 10 && list[i] != 0; i++) {
		if (list[i] == code)
			return true;
	}
	return false;
}

} // namespace

BPropertyInfo::BPropertyInfo(property_info* properties, value_info* values, bool freeOnDelete)
	: fProperties(properties), fValues(values), fFreeOnDelete(freeOnDelete)
{
}

BPropertyInfo::~BPropertyInfo()
{
	if (fFreeOnDelete) {
		free(fProperties);
		free(fValues);
	}
}

int32 BPropertyInfo::FindMatch(BMessage* message, int32 index, BMessage* specifier,
	int32 form, const char* property, void* data) const
{
	if (message == nullptr || property == nullptr)
		return -1;
	for (int32 i = 0; i < CountProperties(); i++) {
		const property_info& info = fProperties[i];
		if (strcmp(info.name, property) != 0)
			continue;
		// The command applies to the innermost specifier only.
		if (index == 0 && !list_accepts(info.commands, message->what))
			continue;
		if (!list_accepts(info.specifiers, uint32(form)))
			continue;
		if (data != nullptr)
			*static_cast<uint32*>(data) = info.extra_data;
		return i;
	}
	return -1;
}

int32 BPropertyInfo::CountProperties() const
{
	int32 count = 0;
	while (fProperties != nullptr && fProperties[count].name != nullptr)
		count++;
	return count;
}

int32 BPropertyInfo::CountValues() const
{
	int32 count = 0;
	while (fValues != nullptr && fValues[count].name != nullptr)
		count++;
	return count;
}
