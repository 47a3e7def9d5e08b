// BString. Every edit funnels into ReplaceRange(), one memmove and one
// memcpy on a buffer that grows geometrically, so that loops of Insert or
// Append calls stay linear in practice.
#include <String.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The low bound is applied first and the high bound last, so high wins if the two cross. Callers
// pass 0 as low and a length or remaining length as high, so a negative request becomes 0 and an
// excessive one becomes what is there.
int32 Clamp(int32 value, int32 low, int32 high)
{
	return std::min(std::max(value, low), high);
}

// The bytes of string up to maxLength, stopping at its NUL.
int32 BoundedLength(const char* string, int32 maxLength)
{
	if (string == NULL || maxLength <= 0)
		return 0;
	// strnlen reads no further than maxLength bytes, so the source needs no NUL if it holds at
	// least that many.
	return int32(strnlen(string, size_t(maxLength)));
}

// NULL counts as an empty string. Methods that measure their argument here need no check of their
// own: SetTo(NULL) clears the string and Append(NULL) adds nothing.
int32 SafeLength(const char* string)
{
	return string != NULL ? int32(strlen(string)) : 0;
}

// Converts plain ASCII letters regardless of locale. Bytes from 0x80 up pass through unchanged, so
// multi-byte UTF-8 characters survive.
char AsciiLower(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char AsciiUpper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool AsciiAlpha(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The bytes of a NUL-terminated set, for one lookup per byte tested.
class ByteSet {
public:
	explicit ByteSet(const char* set)
	{
		// One bit per byte value in four 64-bit words: 'A' is 65, so it sets bit 1 of word 1. The
		// casts to uint8 matter because a signed char above 0x7f would give a negative index. NUL
		// ends the set and so is never a member; a NULL set is empty.
		for (const char* c = set; c != NULL && *c != '\0'; c++)
			fBits[uint8(*c) / 64] |= uint64(1) << (uint8(*c) % 64);
	}
	bool Has(char c) const { return (fBits[uint8(c) / 64] >> (uint8(c) % 64)) & 1; }

private:
	uint64 fBits[4] = {};
};

} // namespace

// An empty string owns no memory until something is stored. Methods that touch fData directly must
// therefore either loop up to fLength, which is 0 here, or call Reserve() first.
BString::BString()
	: fData(NULL), fLength(0), fCapacity(0)
{
}

BString::BString(const char* string)
	: BString()
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength)
	: BString()
{
	SetTo(string, maxLength);
}

BString::BString(const BString& string)
	: BString()
{
	SetTo(string);
}

// Takes over the buffer and leaves the source in the same state as a default-constructed string,
// so its destructor frees nothing and it can be used again.
BString::BString(BString&& string) noexcept
	: fData(std::exchange(string.fData, nullptr)),
	  fLength(std::exchange(string.fLength, 0)),
	  fCapacity(std::exchange(string.fCapacity, 0))
{
}

BString::~BString()
{
	free(fData);
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. The two
// bytes 0xc3 0xa9 count as one, since only the first passes the test. The encoding is not
// validated.
int32 BString::CountChars() const
{
	int32 count = 0;
	for (int32 i = 0; i < fLength; i++) {
		if ((uint8(fData[i]) & 0xc0) != 0x80)
			count++;
	}
	return count;
}

// Makes room for capacity bytes plus a terminator that fCapacity does not count. Returns false on
// failed allocation, with the old buffer and contents intact. After success any earlier pointer
// into the buffer may be stale.
bool BString::Reserve(int32 capacity)
{
	// The NULL test makes even Reserve(0) allocate, so callers can rely on a non-NULL, terminated
	// buffer after success.
	if (fData != NULL && capacity <= fCapacity)
		return true;
	// Growing by at least half keeps repeated small additions from reallocating each time. With a
	// capacity of 15, a request for 16 gives max(16, 22, 15) = 22, hence a 23-byte allocation.
	int32 grown = std::max({capacity, fCapacity + fCapacity / 2, int32(15)});
	char* data = static_cast<char*>(realloc(fData, size_t(grown) + 1));
	if (data == NULL)
		return false;
	// A fresh block holds garbage; the terminator makes it a valid empty string, which
	// ReplaceRange() needs because it moves the terminator along with the tail.
	if (fData == NULL)
		data[0] = '\0';
	fData = data;
	fCapacity = grown;
	return true;
}

// Replaces length bytes at position with withLength bytes. Nothing is clamped here: callers must
// pass a range that lies inside the string and a source with that many readable bytes. If memory
// runs out the string stays as it was.
BString& BString::ReplaceRange(int32 position, int32 length, const char* with,
	int32 withLength)
{
	if (withLength > 0 && fData != NULL && with >= fData && with <= fData + fCapacity) {
		// The source lives in this buffer, which may move or shift below.
		std::string copy(with, size_t(withLength));
		// The copy lies outside the buffer, so this recursion goes one level deep. It is what lets
		// a string be appended to or inserted into itself.
		return ReplaceRange(position, length, copy.data(), withLength);
	}
	int32 newLength = fLength - length + withLength;
	if (!Reserve(newLength))
		return *this;
	// The tail moves before the new bytes are written, or they could overwrite it; the extra byte
	// is the terminator. Replacing 3 bytes at 1 of "hello" with "a" moves "o" and its NUL from
	// offset 4 to 2, then writes "a" at 1, giving "hao".
	memmove(fData + position + withLength, fData + position + length,
		size_t(fLength - position - length) + 1);
	if (withLength > 0)
		memcpy(fData + position, with, size_t(withLength));
	fLength = newLength;
	return *this;
}

// ---- assignment

BString& BString::operator=(const BString& string)
{
	return SetTo(string);
}

BString& BString::operator=(BString&& string) noexcept
{
	// Without this test, assigning a string to itself would free the buffer it is about to take.
	if (this != &string) {
		free(fData);
		fData = std::exchange(string.fData, nullptr);
		fLength = std::exchange(string.fLength, 0);
		fCapacity = std::exchange(string.fCapacity, 0);
	}
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	return SetTo(c, 1);
}

BString& BString::SetTo(const char* string)
{
	return ReplaceRange(0, fLength, string, SafeLength(string));
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	return ReplaceRange(0, fLength, string, BoundedLength(string, maxLength));
}

BString& BString::SetTo(const BString& string)
{
	// Assigning a string to itself also works: the source is then found to lie in the buffer and
	// is copied first.
	return ReplaceRange(0, fLength, string.fData, string.fLength);
}

BString& BString::SetTo(const BString& string, int32 maxLength)
{
	return ReplaceRange(0, fLength, string.fData, Clamp(maxLength, 0, string.fLength));
}

BString& BString::SetTo(char c, int32 count)
{
	Truncate(0);
	return Append(c, count);
}

// Takes the other string's buffer instead of copying its bytes, and leaves that string empty.
// Adopting itself changes nothing.
BString& BString::Adopt(BString& from)
{
	if (&from != this)
		*this = std::move(from);
	return *this;
}

// The whole buffer changes hands before the cut, so from ends up empty even when maxLength keeps
// just a part.
BString& BString::Adopt(BString& from, int32 maxLength)
{
	Adopt(from);
	return Truncate(maxLength);
}

// ---- copying out

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	fromOffset = Clamp(fromOffset, 0, fLength);
	// Measured against what remains after the clamped offset, so offset plus length cannot pass
	// the end. For a 5-byte string, offset 3 and length 10 become 3 and 2.
	length = Clamp(length, 0, fLength - fromOffset);
	// Copying into itself means keeping just the chosen range. The tail goes first, because
	// removing the front would shift the offsets that the tail's removal relies on.
	if (&into == this)
		return into.Remove(fromOffset + length, fLength).Remove(0, fromOffset);
	return into.ReplaceRange(0, into.fLength, String() + fromOffset, length);
}

// Writes the clamped number of bytes and no terminator. The caller provides the room and adds a
// NUL if it wants one.
void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == NULL)
		return;
	fromOffset = Clamp(fromOffset, 0, fLength);
	length = Clamp(length, 0, fLength - fromOffset);
	memcpy(into, String() + fromOffset, size_t(length));
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	// For the same object, CopyInto() already leaves just the range; a Remove() afterwards would
	// cut into the result.
	if (&into == this)
		return CopyInto(into, from, length);
	CopyInto(into, from, length);
	Remove(from, length);
	return into;
}

void BString::MoveInto(char* into, int32 from, int32 length)
{
	CopyInto(into, from, length);
	Remove(from, length);
}

// ---- adding

BString& BString::operator+=(const BString& string)
{
	return Append(string);
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::operator+=(char c)
{
	return Append(c, 1);
}

BString& BString::Append(const BString& string)
{
	return ReplaceRange(fLength, 0, string.fData, string.fLength);
}

BString& BString::Append(const char* string)
{
	return ReplaceRange(fLength, 0, string, SafeLength(string));
}

BString& BString::Append(const BString& string, int32 length)
{
	return ReplaceRange(fLength, 0, string.fData, Clamp(length, 0, string.fLength));
}

BString& BString::Append(const char* string, int32 length)
{
	return ReplaceRange(fLength, 0, string, BoundedLength(string, length));
}

BString& BString::Append(char c, int32 count)
{
	return Insert(c, count, fLength);
}

BString& BString::Prepend(const BString& string)
{
	return ReplaceRange(0, 0, string.fData, string.fLength);
}

BString& BString::Prepend(const char* string)
{
	return ReplaceRange(0, 0, string, SafeLength(string));
}

BString& BString::Prepend(const BString& string, int32 length)
{
	return ReplaceRange(0, 0, string.fData, Clamp(length, 0, string.fLength));
}

BString& BString::Prepend(const char* string, int32 length)
{
	return ReplaceRange(0, 0, string, BoundedLength(string, length));
}

BString& BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
	return ReplaceRange(Clamp(position, 0, fLength), 0, string, SafeLength(string));
}

BString& BString::Insert(const char* string, int32 length, int32 position)
{
	return ReplaceRange(Clamp(position, 0, fLength), 0, string,
		BoundedLength(string, length));
}

BString& BString::Insert(const char* string, int32 fromOffset, int32 length, int32 position)
{
	int32 sourceLength = SafeLength(string);
	// Unlike position, which is clamped, an offset outside the source cancels the insertion. The
	// test also keeps the pointer sum below from leaving the source.
	if (fromOffset < 0 || fromOffset > sourceLength)
		return *this;
	return ReplaceRange(Clamp(position, 0, fLength), 0, string + fromOffset,
		Clamp(length, 0, sourceLength - fromOffset));
}

BString& BString::Insert(const BString& string, int32 position)
{
	return ReplaceRange(Clamp(position, 0, fLength), 0, string.fData, string.fLength);
}

BString& BString::Insert(const BString& string, int32 length, int32 position)
{
	return ReplaceRange(Clamp(position, 0, fLength), 0, string.fData,
		Clamp(length, 0, string.fLength));
}

BString& BString::Insert(const BString& string, int32 fromOffset, int32 length,
	int32 position)
{
	return Insert(string.String(), fromOffset, length, position);
}

// Opens a gap and fills it in place, since a repeated byte has no source buffer to copy from. NUL
// is refused because it would end the text before fLength.
BString& BString::Insert(char c, int32 count, int32 position)
{
	if (c == '\0' || count <= 0)
		return *this;
	position = Clamp(position, 0, fLength);
	if (!Reserve(fLength + count))
		return *this;
	memmove(fData + position + count, fData + position, size_t(fLength - position) + 1);
	memset(fData + position, c, size_t(count));
	fLength += count;
	return *this;
}

// ---- removing

BString& BString::Truncate(int32 newLength, bool lazy)
{
	newLength = std::max(newLength, int32(0));
	// Truncating never lengthens. This return also covers the string without a buffer, whose
	// length is 0, so fData is not NULL below.
	if (newLength >= fLength)
		return *this;
	fLength = newLength;
	fData[fLength] = '\0';
	// The non-lazy form gives spare memory back. If the shrinking realloc fails, the old block is
	// still valid and keeps its recorded capacity.
	if (!lazy) {
		char* data = static_cast<char*>(realloc(fData, size_t(fLength) + 1));
		if (data != NULL) {
			fData = data;
			fCapacity = fLength;
		}
	}
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// A start outside the string makes the call a no-op rather than being clamped. A length that
	// runs past the end is cut to what is left.
	if (from < 0 || from >= fLength || length <= 0)
		return *this;
	return ReplaceRange(from, std::min(length, fLength - from), NULL, 0);
}

BString& BString::RemoveFirst(const BString& string)
{
	return Replace(string.String(), "", 1);
}

BString& BString::RemoveLast(const BString& string)
{
	return ReplaceLast(string.String(), "");
}

BString& BString::RemoveAll(const BString& string)
{
	return ReplaceAll(string.String(), "");
}

BString& BString::RemoveFirst(const char* string)
{
	return Replace(string, "", 1);
}

BString& BString::RemoveLast(const char* string)
{
	return ReplaceLast(string, "");
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

// Compacts in place: kept never passes i, so a byte is read before its slot can be overwritten.
// Truncate() then sets the new length and terminator.
BString& BString::RemoveSet(const char* set)
{
	ByteSet remove(set);
	int32 kept = 0;
	for (int32 i = 0; i < fLength; i++) {
		if (!remove.Has(fData[i]))
			fData[kept++] = fData[i];
	}
	return Truncate(kept);
}

// ---- comparing

int BString::Compare(const BString& string) const
{
	return strcmp(String(), string.String());
}

int BString::Compare(const char* string) const
{
	return strcmp(String(), string != NULL ? string : "");
}

int BString::Compare(const BString& string, int32 length) const
{
	// A negative length becomes 0, which compares equal. Cast to size_t directly, it would turn
	// into a huge limit.
	return strncmp(String(), string.String(), size_t(std::max(length, int32(0))));
}

int BString::Compare(const char* string, int32 length) const
{
	return strncmp(String(), string != NULL ? string : "",
		size_t(std::max(length, int32(0))));
}

int BString::ICompare(const BString& string) const
{
	return strcasecmp(String(), string.String());
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(String(), string != NULL ? string : "");
}

int BString::ICompare(const BString& string, int32 length) const
{
	return strncasecmp(String(), string.String(), size_t(std::max(length, int32(0))));
}

int BString::ICompare(const char* string, int32 length) const
{
	return strncasecmp(String(), string != NULL ? string : "",
		size_t(std::max(length, int32(0))));
}

bool BString::operator<(const BString& string) const { return Compare(string) < 0; }
bool BString::operator<=(const BString& string) const { return Compare(string) <= 0; }
bool BString::operator==(const BString& string) const
{
	// Comparing the stored lengths first settles most unequal pairs without reading the text.
	return fLength == string.fLength && Compare(string) == 0;
}
bool BString::operator>=(const BString& string) const { return Compare(string) >= 0; }
bool BString::operator>(const BString& string) const { return Compare(string) > 0; }
bool BString::operator!=(const BString& string) const { return !(*this == string); }
bool BString::operator<(const char* string) const { return Compare(string) < 0; }
bool BString::operator<=(const char* string) const { return Compare(string) <= 0; }
bool BString::operator==(const char* string) const { return Compare(string) == 0; }
bool BString::operator>=(const char* string) const { return Compare(string) >= 0; }
bool BString::operator>(const char* string) const { return Compare(string) > 0; }
bool BString::operator!=(const char* string) const { return Compare(string) != 0; }

// The operands are swapped to reuse the member, so the sign is reversed: a < b holds when b
// compares greater than a.
bool operator<(const char* a, const BString& b) { return b.Compare(a) > 0; }
bool operator<=(const char* a, const BString& b) { return b.Compare(a) >= 0; }
bool operator==(const char* a, const BString& b) { return b.Compare(a) == 0; }
bool operator>(const char* a, const BString& b) { return b.Compare(a) < 0; }
bool operator>=(const char* a, const BString& b) { return b.Compare(a) <= 0; }
bool operator!=(const char* a, const BString& b) { return b.Compare(a) != 0; }

int Compare(const BString& a, const BString& b) { return a.Compare(b); }
int ICompare(const BString& a, const BString& b) { return a.ICompare(b); }
int Compare(const BString* a, const BString* b) { return a->Compare(*b); }
int ICompare(const BString* a, const BString* b) { return a->ICompare(*b); }

// ---- searching

int32 BString::SearchForward(const char* string, int32 length, int32 fromOffset,
	bool ignoreCase) const
{
	// The last test also rejects a pattern longer than the string, since fLength - length is then
	// negative and fromOffset is not.
	if (string == NULL || fromOffset < 0 || fromOffset > fLength - length)
		return B_ERROR;
	const char* base = String();
	if (!ignoreCase) {
		const void* match = memmem(base + fromOffset, size_t(fLength - fromOffset),
			string, size_t(length));
		return match != NULL ? int32(static_cast<const char*>(match) - base) : B_ERROR;
	}
	for (int32 i = fromOffset; i <= fLength - length; i++) {
		if (strncasecmp(base + i, string, size_t(length)) == 0)
			return i;
	}
	return B_ERROR;
}

// Finds the last match that ends at or before beforeOffset, not one that merely starts before it.
// In "abcabc", searching "bc" before 6 gives 4, but before 5 gives 1. An empty pattern matches at
// beforeOffset, capped at the string's length.
int32 BString::SearchBackward(const char* string, int32 length, int32 beforeOffset,
	bool ignoreCase) const
{
	if (string == NULL || beforeOffset < 0)
		return B_ERROR;
	const char* base = String();
	for (int32 i = std::min(beforeOffset, fLength) - length; i >= 0; i--) {
		int differs = ignoreCase ? strncasecmp(base + i, string, size_t(length))
			: memcmp(base + i, string, size_t(length));
		if (differs == 0)
			return i;
	}
	return B_ERROR;
}

int32 BString::FindFirst(const BString& string) const
{
	return SearchForward(string.String(), string.fLength, 0, false);
}

int32 BString::FindFirst(const char* string) const
{
	return SearchForward(string, SafeLength(string), 0, false);
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return SearchForward(string.String(), string.fLength, fromOffset, false);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	return SearchForward(string, SafeLength(string), fromOffset, false);
}

int32 BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	// Passes the byte as a one-byte pattern with an explicit length, so it needs no terminator.
	return SearchForward(&c, 1, fromOffset, false);
}

int32 BString::FindLast(const BString& string) const
{
	return SearchBackward(string.String(), string.fLength, fLength, false);
}

int32 BString::FindLast(const char* string) const
{
	return SearchBackward(string, SafeLength(string), fLength, false);
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return SearchBackward(string.String(), string.fLength, beforeOffset, false);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	return SearchBackward(string, SafeLength(string), beforeOffset, false);
}

int32 BString::FindLast(char c) const
{
	return FindLast(c, fLength);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	return SearchBackward(&c, 1, beforeOffset, false);
}

int32 BString::IFindFirst(const BString& string) const
{
	return SearchForward(string.String(), string.fLength, 0, true);
}

int32 BString::IFindFirst(const char* string) const
{
	return SearchForward(string, SafeLength(string), 0, true);
}

int32 BString::IFindFirst(const BString& string, int32 fromOffset) const
{
	return SearchForward(string.String(), string.fLength, fromOffset, true);
}

int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
	return SearchForward(string, SafeLength(string), fromOffset, true);
}

int32 BString::IFindLast(const BString& string) const
{
	return SearchBackward(string.String(), string.fLength, fLength, true);
}

int32 BString::IFindLast(const char* string) const
{
	return SearchBackward(string, SafeLength(string), fLength, true);
}

int32 BString::IFindLast(const BString& string, int32 beforeOffset) const
{
	return SearchBackward(string.String(), string.fLength, beforeOffset, true);
}

int32 BString::IFindLast(const char* string, int32 beforeOffset) const
{
	return SearchBackward(string, SafeLength(string), beforeOffset, true);
}

// ---- replacing

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	return Replace(replaceThis, withThis, 1);
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	int32 index = FindLast(replaceThis);
	if (index >= 0 && withThis != '\0')
		fData[index] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	// A byte is replaced at most once, so fLength as the limit means no limit.
	return Replace(replaceThis, withThis, fLength, fromOffset);
}

BString& BString::Replace(char replaceThis, char withThis, int32 maxReplaceCount,
	int32 fromOffset)
{
	// Same-size replacement edits in place, without allocating. Writing a NUL would cut the text
	// short of fLength, so that request is ignored.
	if (withThis == '\0' || fromOffset < 0)
		return *this;
	for (int32 i = fromOffset; i < fLength && maxReplaceCount > 0; i++) {
		if (fData[i] == replaceThis) {
			fData[i] = withThis;
			maxReplaceCount--;
		}
	}
	return *this;
}

// Shared by the forward text replacements; returns how many were made. The result is built in a
// separate string, so the old buffer stays intact meanwhile, and replaceThis or withThis may point
// into it.
int32 BString::DoReplace(const char* replaceThis, const char* withThis, int32 maxCount,
	int32 fromOffset, bool ignoreCase)
{
	int32 oldLength = SafeLength(replaceThis);
	int32 newLength = SafeLength(withThis);
	// An empty pattern would match at each position without ever advancing, so it replaces
	// nothing.
	if (oldLength == 0)
		return 0;
	int32 match = SearchForward(replaceThis, oldLength, fromOffset, ignoreCase);
	// Leaving before the result is built spares an allocation when there is nothing to do.
	if (match < 0 || maxCount <= 0)
		return 0;
	BString result;
	result.Reserve(fLength);
	int32 done = 0;
	int32 copied = 0;
	while (match >= 0 && done < maxCount) {
		result.Append(fData + copied, match - copied);
		result.ReplaceRange(result.fLength, 0, withThis, newLength);
		// The search resumes after the match in the old text, so matches do not overlap and
		// inserted text is not searched again. Replacing "aa" with "b" in "aaa" matches at 0,
		// continues at 2 and ends with "ba"; replacing "a" with "aa" terminates.
		copied = match + oldLength;
		done++;
		match = SearchForward(replaceThis, oldLength, copied, ignoreCase);
	}
	result.ReplaceRange(result.fLength, 0, fData + copied, fLength - copied);
	*this = std::move(result);
	return done;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	DoReplace(replaceThis, withThis, 1, 0, false);
	return *this;
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	int32 index = FindLast(replaceThis);
	// An empty pattern is found at the end of the string, so its length must be tested as well, or
	// withThis would be appended.
	if (index >= 0 && SafeLength(replaceThis) > 0)
		ReplaceRange(index, SafeLength(replaceThis), withThis, SafeLength(withThis));
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	DoReplace(replaceThis, withThis, fLength, fromOffset, false);
	return *this;
}

BString& BString::Replace(const char* replaceThis, const char* withThis,
	int32 maxReplaceCount, int32 fromOffset)
{
	DoReplace(replaceThis, withThis, maxReplaceCount, fromOffset, false);
	return *this;
}

BString& BString::IReplaceFirst(const char* replaceThis, const char* withThis)
{
	DoReplace(replaceThis, withThis, 1, 0, true);
	return *this;
}

BString& BString::IReplaceAll(const char* replaceThis, const char* withThis,
	int32 fromOffset)
{
	DoReplace(replaceThis, withThis, fLength, fromOffset, true);
	return *this;
}

BString& BString::ReplaceSet(const char* set, char with)
{
	if (with == '\0')
		return *this;
	ByteSet replace(set);
	for (int32 i = 0; i < fLength; i++) {
		if (replace.Has(fData[i]))
			fData[i] = with;
	}
	return *this;
}

// Each byte of the set may become text of any length, so the result is built apart and moved in at
// the end. A NULL or empty with simply drops those bytes.
BString& BString::ReplaceSet(const char* set, const char* with)
{
	ByteSet replace(set);
	BString result;
	result.Reserve(fLength);
	for (int32 i = 0; i < fLength; i++) {
		if (replace.Has(fData[i]))
			result.Append(with);
		else
			result.Append(fData[i], 1);
	}
	*this = std::move(result);
	return *this;
}

// ---- bytes

char* BString::LockBuffer(int32 maxLength)
{
	if (!Reserve(std::max(maxLength, fLength)))
		return NULL;
	return fData;
}

// Takes the new length from the caller, or finds it by looking for a NUL when length is negative.
// Both ways stop at the capacity, which leaves room for the terminator.
BString& BString::UnlockBuffer(int32 length)
{
	if (fData == NULL)
		return *this;
	if (length < 0)
		length = int32(strnlen(fData, size_t(fCapacity)));
	fLength = std::min(length, fCapacity);
	fData[fLength] = '\0';
	return *this;
}

BString& BString::ToLower()
{
	for (int32 i = 0; i < fLength; i++)
		fData[i] = AsciiLower(fData[i]);
	return *this;
}

BString& BString::ToUpper()
{
	for (int32 i = 0; i < fLength; i++)
		fData[i] = AsciiUpper(fData[i]);
	return *this;
}

BString& BString::Capitalize()
{
	ToLower();
	if (fLength > 0)
		fData[0] = AsciiUpper(fData[0]);
	return *this;
}

// A word starts after any byte that is not an ASCII letter, digits and apostrophes included: "it's
// 3rd" becomes "It'S 3Rd".
BString& BString::CapitalizeEachWord()
{
	bool wordStart = true;
	for (int32 i = 0; i < fLength; i++) {
		bool alpha = AsciiAlpha(fData[i]);
		fData[i] = wordStart ? AsciiUpper(fData[i]) : AsciiLower(fData[i]);
		wordStart = !alpha;
	}
	return *this;
}

// ---- escaping

BString& BString::CharacterEscape(const char* original, const char* setOfCharsToEscape,
	char escapeWith)
{
	SetTo(original);
	return CharacterEscape(setOfCharsToEscape, escapeWith);
}

// Puts escapeWith before each byte in the set. The escape character itself is escaped just when
// the set contains it, which CharacterDeescape() needs to restore text holding that character.
BString& BString::CharacterEscape(const char* setOfCharsToEscape, char escapeWith)
{
	if (escapeWith == '\0')
		return *this;
	ByteSet escape(setOfCharsToEscape);
	int32 escapes = 0;
	for (int32 i = 0; i < fLength; i++)
		escapes += escape.Has(fData[i]) ? 1 : 0;
	// Counting first allows a single reservation. If it fails, the string is left without any
	// escapes rather than half done.
	if (escapes == 0 || !Reserve(fLength + escapes))
		return *this;
	// Walk backwards so every byte moves once.
	int32 to = fLength + escapes;
	fData[to] = '\0';
	for (int32 from = fLength - 1; from >= 0; from--) {
		// The byte goes in first and its escape in front of it, as writing runs from the end.
		// Escaping the quote in a'b with a backslash starts at 4, puts b at 3, the quote at 2, the
		// backslash at 1 and a at 0. to never falls below from, so unread bytes are not
		// overwritten.
		fData[--to] = fData[from];
		if (escape.Has(fData[from]))
			fData[--to] = escapeWith;
	}
	fLength += escapes;
	return *this;
}

BString& BString::CharacterDeescape(const char* original, char escapeChar)
{
	SetTo(original);
	return CharacterDeescape(escapeChar);
}

BString& BString::CharacterDeescape(char escapeChar)
{
	int32 kept = 0;
	for (int32 i = 0; i < fLength; i++) {
		// Steps over the escape and keeps the next byte whatever it is, so a doubled escape yields
		// one. An escape at the very end has nothing to protect and is dropped.
		if (fData[i] == escapeChar && ++i >= fLength)
			break;
		fData[kept++] = fData[i];
	}
	return Truncate(kept);
}

// ---- formatting

BString& BString::operator<<(const char* string)
{
	return Append(string);
}

BString& BString::operator<<(const BString& string)
{
	return Append(string);
}

BString& BString::operator<<(char c)
{
	return Append(c, 1);
}

namespace {

// The format must match the type of T, which is why the callers cast their values to the types
// that printf expects.
template<class T>
BString& AppendFormatted(BString& string, const char* format, T value)
{
	char buffer[64];
	int length = snprintf(buffer, sizeof(buffer), format, value);
	// snprintf returns the length the full text would have had, which may exceed the buffer; the
	// cap of 63 is what it actually holds. A very large double is thus cut to its first 63
	// characters. A negative error result appends nothing, as Append() treats it as length 0.
	return string.Append(buffer, std::min(length, int(sizeof(buffer)) - 1));
}

} // namespace

BString& BString::operator<<(int32 value)
{
	return AppendFormatted(*this, "%d", int(value));
}

BString& BString::operator<<(uint32 value)
{
	return AppendFormatted(*this, "%u", unsigned(value));
}

BString& BString::operator<<(int64 value)
{
	return AppendFormatted(*this, "%lld", (long long)value);
}

BString& BString::operator<<(uint64 value)
{
	return AppendFormatted(*this, "%llu", (unsigned long long)value);
}

BString& BString::operator<<(float value)
{
	return AppendFormatted(*this, "%.2f", double(value));
}

BString& BString::operator<<(double value)
{
	return AppendFormatted(*this, "%.2f", value);
}
