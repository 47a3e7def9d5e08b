// The inside of a BMessage: its fields and what the kits know about its
// delivery. Field items lie back to back in one buffer per field, so that a
// small message costs a handful of allocations and a lookup is a short scan.
#ifndef APP_MESSAGE_DATA_H
#define APP_MESSAGE_DATA_H

#include <Message.h>

#include <memory>
#include <string>
#include <vector>

namespace be::app {

class ReplyTarget;

// Kinds of item storage. Strings keep their NUL; refs are kept as
// int64 device, int64 directory, name NUL, path hint NUL (the folder's path
// as another team reported it, forwarded when this team does not know it);
// messages are kept flattened; messengers as three int32 (team, looper
// token, handler token); pointers as 8 bytes.
struct Field {
	std::string name;
	type_code type = 0;
	bool fixedSize = false;
	uint32 itemSize = 0;      // the size of every item of a fixed field
	int32 count = 0;
	std::vector<char> bytes;  // the items back to back
	std::vector<uint32> ends; // variable fields: where each item ends

	size_t ItemOffset(int32 index) const;
	size_t ItemLength(int32 index) const;
	const char* ItemData(int32 index) const { return bytes.data() + ItemOffset(index); }
	void Append(const void* data, size_t size);
	void Replace(int32 index, const void* data, size_t size);
	void Remove(int32 index);
};

enum : uint32 {
	kMessageIsReply = 0x1,
	kMessageWasDropped = 0x2,
	kMessageWasDelivered = 0x4,
	// Came with a launch handed over to this team (never flattened).
	kMessageHandedOver = 0x8
};

// The handler token a message in a looper's queue is meant for.
enum : int32 {
	kTargetLooper = -1,    // the looper itself
	kTargetPreferred = -2  // the looper's preferred handler at dispatch time
};

struct MessageData {
	std::vector<Field> fields;
	int32 currentSpecifier = -1;
	uint32 flags = 0;
	BPoint dropPoint;
	BPoint dropOffset;
	std::shared_ptr<ReplyTarget> replyTarget;
	std::unique_ptr<BMessage> previous;
	int32 targetToken = kTargetLooper;
	// The current specifier as last asked for without a message to put it
	// in, so that the property name handed out stays valid.
	mutable std::unique_ptr<BMessage> currentSpecifierCopy;

	Field* Find(const char* name);
	const Field* Find(const char* name) const;
	// The field of that name and type, or why there is none.
	status_t FindTyped(const char* name, type_code type, const Field** field) const;

	static MessageData& Of(BMessage& message) { return *message.fData; }
	static const MessageData& Of(const BMessage& message) { return *message.fData; }
};

// Flattens a message into bytes, or rebuilds it from a buffer of known size.
// Unflattening checks every length against the bytes left; on failure the
// message is left empty.
ssize_t flattened_size(const BMessage& message);
status_t flatten_to(const BMessage& message, std::vector<char>* out);
status_t unflatten_from(BMessage* message, const void* buffer, size_t size);
// The size a flattened message announces in its header, or an error when
// the header is not one.
ssize_t flattened_announced_size(const void* header, size_t available);
// The bytes every flattened message starts with, enough to learn its size.
constexpr size_t kFlatHeaderSize = 12;

} // namespace be::app

#endif
