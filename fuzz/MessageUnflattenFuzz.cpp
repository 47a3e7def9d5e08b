// Feeds arbitrary bytes to Unflatten. Whatever is accepted must flatten
// back to the same bytes and be readable by type without fault.
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMemoryIO stream(data, size);
	BMessage message;
	if (message.Unflatten(&stream) != B_OK) {
		if (!message.IsEmpty())
			abort();
		return 0;
	}
	std::vector<char> again(size_t(message.FlattenedSize()));
	if (message.Flatten(again.data(), ssize_t(again.size())) != B_OK
		|| again.size() > size || memcmp(again.data(), data, again.size()) != 0)
		abort();

	// The buffer form must agree with the stream form.
	BMessage fromBuffer;
	if (fromBuffer.Unflatten(again.data()) != B_OK)
		abort();

	// Typed reads of every item must stay inside the items.
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const char* string;
			entry_ref ref;
			BMessage nested;
			int64 number;
			BPoint point;
			message.FindString(name, j, &string);
			message.FindRef(name, j, &ref);
			message.FindMessage(name, j, &nested);
			message.FindInt64(name, j, &number);
			message.FindPoint(name, j, &point);
		}
	}
	int32 index;
	BMessage specifier;
	int32 what;
	const char* property;
	message.GetCurrentSpecifier(&index, &specifier, &what, &property);
	static FILE* sink = freopen("/dev/null", "w", stdout);
	if (sink != nullptr)
		message.PrintToStream();
	return 0;
}
