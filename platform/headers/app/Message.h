// Message.h - BMessage, a what-code with named, typed fields.
//
// A field holds one or more items of one type. Fixed-size types (numbers,
// points, rects, messengers, pointers) keep their items at one size; the
// others (strings, refs, messages, raw data) keep each item's length.
// A message can be flattened into a byte stream and rebuilt from one; the
// layout is the platform's own and is documented where it is written.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <OS.h>
#include <SupportDefs.h>
#include <TypeConstants.h>
#include <AppDefs.h>
#include <Point.h>
#include <Rect.h>

// Declarations are enough here, even for the functions that take or return a BMessenger by value.
// Code that calls those needs the full class from Messenger.h.
class BDataIO;
class BHandler;
class BMessenger;
class BString;
struct entry_ref;

namespace be::app {
// Declared in the header by name alone, so its members can change without touching the users of
// BMessage.
struct MessageData;
}

// Specifier kinds, the what-code of a specifier message.
enum {
	// These numbers travel in messages between programs, so renumbering them would break the
	// understanding between separately built ones.
	B_NO_SPECIFIER = 0,
	B_DIRECT_SPECIFIER = 1,
	B_INDEX_SPECIFIER = 2,
	B_REVERSE_INDEX_SPECIFIER = 3,
	B_RANGE_SPECIFIER = 4,
	B_REVERSE_RANGE_SPECIFIER = 5,
	B_NAME_SPECIFIER = 6,
	B_ID_SPECIFIER = 7,

	// The values 8 to 127 have no meaning assigned here.
	B_SPECIFIERS_END = 128
};

// Names used by the kits for fields of their own.
#define B_FIELD_NAME_LENGTH 255
#define B_PROPERTY_NAME_LENGTH 255

// Apart from what, the whole state sits behind fData. Fields are reached by name and, within a
// field, by an index from 0. The Add, Find, Replace and Has families repeat one pattern for each
// type; their Data variants take the type code and the bytes explicitly and serve types without a
// function of their own.
class BMessage {
public:
	// Public and free to change; receivers compare it with codes such as those in AppDefs.h to
	// tell what the message is about.
	uint32 what;

	BMessage();
	// Not explicit, so a bare code converts to a message where a BMessage value or a const
	// reference is expected.
	BMessage(uint32 what);
	// fData is a plain pointer, and the implicit copy would leave two messages with the same
	// MessageData; hence this constructor and the assignment below are declared.
	BMessage(const BMessage& other);
	// Virtual, so that deleting a derived message through a BMessage pointer runs the derived
	// destructor as well.
	virtual ~BMessage();

	// Messages are made and freed by libbe's allocator whichever image
	// news or deletes them, so that one may be handed over to another.
	void* operator new(size_t size);
	// An operator new in a class hides the global forms, so placement has to be offered again. A
	// message built this way is ended by calling its destructor; delete would hand memory to the
	// allocator that did not come from it.
	void* operator new(size_t size, void* place) { return place; }
	// The counterpart of the first operator new; the two must keep using the same allocator.
	// Derived classes inherit both.
	void operator delete(void* message);

	BMessage& operator=(const BMessage& other);

	// Fields in general.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	// Needed beside the form above because a const char** does not convert to a char**.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound,
		type_code* typeFound, int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// The third argument picks the overload: a bool* asks for the fixed size, an int32* for the
	// count. A bare NULL there fits both and does not compile; leave the argument out to get the
	// form above.
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound,
		bool* fixedSize) const;

	// Counts the names that GetInfo() runs through by index for the same type, so valid indexes go
	// from 0 to the count less one. B_ANY_TYPE takes in all types.
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	bool IsReply() const;
	void PrintToStream() const;

	status_t Rename(const char* oldEntry, const char* newEntry);

	// Delivery.
	bool WasDelivered() const;
	// True while the sender is blocked until an answer comes, so a handler can tell whether its
	// reply is awaited.
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	BMessenger ReturnAddress() const;
	// For a reply, the message that it answers.
	const BMessage* Previous() const;
	bool WasDropped() const;
	// offset may be left out when just the point itself is wanted.
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replies. A message whose sender waits and that is deleted unanswered
	// answers B_NO_REPLY by itself.
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	// This form and the next wait for the answer to the reply and put it into replyToReply, while
	// those above return without one. A bare NULL as the second argument fits both a handler and a
	// message and does not compile.
	status_t SendReply(uint32 command, BMessage* replyToReply);
	// sendTimeout limits the delivery of the reply, replyTimeout the wait for its answer. Both are
	// unlimited by default, so a receiver that never answers can hold the caller for good.
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
		bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening.
	ssize_t FlattenedSize() const;
	// size is the room in buffer and has to be at least FlattenedSize(). Ask for that after the
	// last change to the fields, as adding one makes it grow.
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// No length is passed, so the caller must see to it that the buffer holds a whole flattened
	// message.
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(BDataIO* stream);

	// Scripting.
	status_t AddSpecifier(const char* property);
	status_t AddSpecifier(const char* property, int32 index);
	status_t AddSpecifier(const char* property, int32 index, int32 range);
	status_t AddSpecifier(const char* property, const char* name);
	status_t AddSpecifier(const BMessage* specifier);
	status_t SetCurrentSpecifier(int32 index);
	// The outputs with a default may be left out when they are not needed.
	status_t GetCurrentSpecifier(int32* index, BMessage* specifier = NULL,
		int32* what = NULL, const char** property = NULL) const;
	bool HasSpecifiers() const;
	// Makes the next specifier the current one. A handler calls it before passing the message on,
	// or the next handler would see the specifier that is already resolved.
	status_t PopSpecifier();

	// Adding.
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	// Stores the address alone, as no size is given for what it points to. It has a meaning only
	// within the same team and while the object lives.
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	// numBytes is the length of this one item. count is a hint at how many items the field will
	// get, not the number of items in data; like isFixedSize, it matters when the field is first
	// made.
	status_t AddData(const char* name, type_code type, const void* data,
		ssize_t numBytes, bool isFixedSize = true, int32 count = 1);

	// Removing.
	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding.
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	// The string stays in the message's own storage: do not free it, and do not use it after the
	// message is changed or deleted.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	// The BString gets its own copy, which can outlive the message.
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	// Gives a pointer into the message, with the same limits as a string found by pointer. Items
	// of variable size differ in length, so numBytes has to be read again for each index.
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index,
		const void** data, ssize_t* numBytes) const;

	// Replacing.
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, const void* data,
		ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index,
		const void* data, ssize_t numBytes);

	// Presence.
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasUInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasUInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasUInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasUInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;

private:
	// Gives the kits' own code a way to the private fData without a public accessor.
	friend struct be::app::MessageData;

	be::app::MessageData* fData;
};

#endif // _MESSAGE_H
