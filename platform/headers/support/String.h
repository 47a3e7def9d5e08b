// String.h - BString, the kits' byte string.
//
// A BString holds any bytes but NUL and is always NUL-terminated, so
// String() can be handed to C functions. Offsets and lengths are in bytes.
// Out-of-range offsets never touch memory outside the string: a position
// past the end is clamped to the end for Insert, and searches starting
// outside the string find nothing (B_ERROR).
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

class BString {
public:
	BString();
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
	BString(BString&& string) noexcept;
	~BString();

	const char* String() const { return fData != NULL ? fData : ""; }
	int32 Length() const { return fLength; }
	// Characters, counting each UTF-8 sequence once.
	int32 CountChars() const;

	BString& operator=(const BString& string);
	BString& operator=(BString&& string) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(const BString& string, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// Takes the other string's contents; from is left empty.
	BString& Adopt(BString& from);
	BString& Adopt(BString& from, int32 maxLength);

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// Copies up to length bytes (no terminating NUL is added).
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	BString& MoveInto(BString& into, int32 from, int32 length);
	void MoveInto(char* into, int32 from, int32 length);

	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);

	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);

	BString& Prepend(const BString& string);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string, int32 length);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(char c, int32 count);

	BString& Insert(const char* string, int32 position);
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const char* string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	BString& Insert(const BString& string, int32 length, int32 position);
	BString& Insert(const BString& string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	// Keeps the first newLength bytes; lazy keeps the memory for reuse.
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const BString& string);
	BString& RemoveLast(const BString& string);
	BString& RemoveAll(const BString& string);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	// Removes every byte that occurs in set.
	BString& RemoveSet(const char* set);

	// Byte-wise comparisons (as unsigned bytes, like strcmp).
	bool operator<(const BString& string) const;
	bool operator<=(const BString& string) const;
	bool operator==(const BString& string) const;
	bool operator>=(const BString& string) const;
	bool operator>(const BString& string) const;
	bool operator!=(const BString& string) const;
	bool operator<(const char* string) const;
	bool operator<=(const char* string) const;
	bool operator==(const char* string) const;
	bool operator>=(const char* string) const;
	bool operator>(const char* string) const;
	bool operator!=(const char* string) const;

	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const BString& string, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const BString& string, int32 length) const;
	int ICompare(const char* string, int32 length) const;

	// Offset of the match, or B_ERROR.
	int32 FindFirst(const BString& string) const;
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	// The last match that lies wholly before beforeOffset.
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const BString& string) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindFirst(const BString& string, int32 fromOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset) const;
	int32 IFindLast(const BString& string) const;
	int32 IFindLast(const char* string) const;
	int32 IFindLast(const BString& string, int32 beforeOffset) const;
	int32 IFindLast(const char* string, int32 beforeOffset) const;

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount,
		int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
		int32 fromOffset = 0);
	BString& IReplaceFirst(const char* replaceThis, const char* withThis);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	// Replaces every byte of set with one byte, or with a string.
	BString& ReplaceSet(const char* set, char with);
	BString& ReplaceSet(const char* set, const char* with);

	// The byte at index; out of range gives 0 (const form) or is undefined
	// (the writable form, as on BeOS).
	char operator[](int32 index) const { return ByteAt(index); }
	char& operator[](int32 index) { return fData[index]; }
	char ByteAt(int32 index) const
	{
		return index >= 0 && index < fLength ? fData[index] : '\0';
	}

	// Direct access to a buffer of at least maxLength bytes (plus the
	// NUL). UnlockBuffer(-1) takes the length from the first NUL.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CapitalizeEachWord();

	// Puts escapeWith before every byte of setOfCharsToEscape.
	BString& CharacterEscape(const char* original, const char* setOfCharsToEscape,
		char escapeWith);
	BString& CharacterEscape(const char* setOfCharsToEscape, char escapeWith);
	// Drops each escapeChar and keeps the byte that follows it.
	BString& CharacterDeescape(const char* original, char escapeChar);
	BString& CharacterDeescape(char escapeChar);

	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);
	BString& operator<<(uint64 value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	bool Reserve(int32 capacity);
	BString& ReplaceRange(int32 position, int32 length, const char* with, int32 withLength);
	int32 DoReplace(const char* replaceThis, const char* withThis, int32 maxCount,
		int32 fromOffset, bool ignoreCase);
	int32 SearchForward(const char* string, int32 length, int32 fromOffset,
		bool ignoreCase) const;
	int32 SearchBackward(const char* string, int32 length, int32 beforeOffset,
		bool ignoreCase) const;

	char* fData;
	int32 fLength;
	int32 fCapacity;
};

bool operator<(const char* a, const BString& b);
bool operator<=(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator>(const char* a, const BString& b);
bool operator>=(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
// Forms for sorting lists of BString pointers.
int Compare(const BString* a, const BString* b);
int ICompare(const BString* a, const BString* b);

#endif // _B_STRING_H
