// BTextView: one line of editable text, kept in a buffer of its own.
#include <TextView.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <climits>

namespace {

// Edits and draws one line of UTF-8 text held in a null-terminated heap buffer. Offsets count
// bytes, not characters. SetText, Insert and Delete rebuild the buffer through _Replace and then
// call Select, which brings the selection back within the new length and onto character
// boundaries. KeyDown turns keys into caret moves or edits, with fAnchor marking the end of the
// selection that stays put while Shift extends it. Drawing and hit testing both measure the width
// of the text before an offset.
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kSelection = {180, 200, 240, 255};

bool is_continuation(char byte)
{
	// UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é", the bytes C3 A9,
	// A9 & C0 is 80, while C3 & C0 is C0.
	return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags | B_WILL_DRAW),
	fText(static_cast<char*>(calloc(1, 1))),
	fLength(0),
	fSelectionStart(0),
	fSelectionEnd(0),
	fAnchor(0),
	fMaxBytes(INT32_MAX),
	fTextRect(textRect),
	fEditable(true)
{
	SetViewColor(255, 255, 255);
	SetLowColor(255, 255, 255);
}

BTextView::~BTextView()
{
	free(fText);
}

void BTextView::SetText(const char* text)
{
	_Replace(0, fLength, text != nullptr ? text : "", text != nullptr ? int32(strlen(text)) : 0);
	// fLength is read after _Replace has updated it, so the caret lands behind the new text.
	Select(fLength, fLength);
}

const char* BTextView::Text() const
{
	return fText;
}

int32 BTextView::TextLength() const
{
	return fLength;
}

void BTextView::Insert(const char* text)
{
	if (text == nullptr)
		return;
	int32 length = int32(strlen(text));
	// One line: the text ends at a line break.
	const char* lineBreak = static_cast<const char*>(memchr(text, '\n', size_t(length)));
	if (lineBreak != nullptr)
		length = int32(lineBreak - text);
	// The selection is about to be replaced, so its bytes count as free: with a limit of 10, a
	// length of 8 and 2 to 5 selected, the room is 10 - 5 = 5.
	int32 room = fMaxBytes - (fLength - (fSelectionEnd - fSelectionStart));
	if (length > room) {
		length = std::max(room, int32(0));
		// A cut inside a character backs up to its start. With room for 2 bytes, "aé" (3 bytes) is
		// cut before A9, so only "a" goes in.
		while (length > 0 && is_continuation(text[length]))
			length--;
	}
	int32 start = fSelectionStart;
	_Replace(fSelectionStart, fSelectionEnd, text, length);
	Select(start + length, start + length);
}

void BTextView::Delete()
{
	Delete(fSelectionStart, fSelectionEnd);
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	startOffset = std::clamp(startOffset, int32(0), fLength);
	// The end is clamped against the corrected start, so a reversed range such as 5 to 2 becomes
	// the empty range 5 to 5.
	endOffset = std::clamp(endOffset, startOffset, fLength);
	_Replace(startOffset, endOffset, "", 0);
	Select(startOffset, startOffset);
}

void BTextView::_Replace(int32 start, int32 end, const char* text, int32 length)
{
	// Expects 0 <= start <= end <= fLength and checks none of it; the callers pass clamped or
	// stored offsets. Replacing 2 to 4 of a 6-byte text with 1 byte gives 6 - 2 + 1 = 5.
	int32 newLength = fLength - (end - start) + length;
	char* buffer = static_cast<char*>(malloc(size_t(newLength) + 1));
	// When memory runs out, the old text and length stay as they were.
	if (buffer == nullptr)
		return;
	memcpy(buffer, fText, size_t(start));
	memcpy(buffer + start, text, size_t(length));
	memcpy(buffer + start + length, fText + end, size_t(fLength - end));
	buffer[newLength] = '\0';
	// Freed after the copying, because the old text is a source of the new buffer and text itself
	// may point into it.
	free(fText);
	fText = buffer;
	fLength = newLength;
	Invalidate();
}

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	startOffset = std::clamp(startOffset, int32(0), fLength);
	endOffset = std::clamp(endOffset, startOffset, fLength);
	// The ends move outward to whole characters. In "aéb", where é fills bytes 1 to 3, Select(2,
	// 2) therefore selects 1 to 3 instead of placing a caret inside é.
	while (startOffset > 0 && is_continuation(fText[startOffset]))
		startOffset--;
	while (endOffset < fLength && is_continuation(fText[endOffset]))
		endOffset++;
	fSelectionStart = startOffset;
	fSelectionEnd = endOffset;
	// Every Select resets the anchor to the start; _MoveCaret puts its own back afterwards.
	fAnchor = startOffset;
	Invalidate();
}

void BTextView::SelectAll()
{
	Select(0, fLength);
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	if (startOffset != nullptr)
		*startOffset = fSelectionStart;
	if (endOffset != nullptr)
		*endOffset = fSelectionEnd;
}

void BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max(max, int32(0));
	if (fLength > fMaxBytes) {
		int32 cut = fMaxBytes;
		// Text over the new limit is shortened to a character boundary, which may leave it a few
		// bytes below the limit.
		while (cut > 0 && is_continuation(fText[cut]))
			cut--;
		Delete(cut, fLength);
	}
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

void BTextView::MakeEditable(bool editable)
{
	// KeyDown obeys this flag; SetText, Insert and Delete change the text regardless.
	fEditable = editable;
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	Invalidate();
}

void BTextView::Draw(BRect updateRect)
{
	font_height height;
	GetFontHeight(&height);
	float left = fTextRect.left;
	float baseline = fTextRect.top + height.ascent;
	if (fSelectionEnd > fSelectionStart) {
		float from = left + StringWidth(fText, fSelectionStart);
		float to = left + StringWidth(fText, fSelectionEnd);
		SetHighColor(kSelection);
		// The selection is painted before the text, and the text is drawn with B_OP_OVER so that
		// its background does not cover it.
		FillRect(BRect(from, fTextRect.top, to, fTextRect.top + height.ascent + height.descent));
	}
	SetHighColor(kText);
	SetDrawingMode(B_OP_OVER);
	DrawString(fText, fLength, BPoint(left, baseline));
	SetDrawingMode(B_OP_COPY);
	// The caret shows only with the focus and an empty selection.
	if (IsFocus() && fSelectionEnd == fSelectionStart) {
		float x = left + StringWidth(fText, fSelectionStart);
		StrokeLine(BPoint(x, fTextRect.top), BPoint(x, fTextRect.top + height.ascent + height.descent));
	}
}

int32 BTextView::_PreviousCharacter(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset--;
	while (offset > 0 && is_continuation(fText[offset]))
		offset--;
	return offset;
}

int32 BTextView::_NextCharacter(int32 offset) const
{
	if (offset >= fLength)
		return fLength;
	offset++;
	while (offset < fLength && is_continuation(fText[offset]))
		offset++;
	return offset;
}

// Shift extends the selection from where it was started.
void BTextView::_MoveCaret(int32 offset, bool extend)
{
	if (!extend) {
		Select(offset, offset);
		return;
	}
	// Select overwrites fAnchor, so it is saved here and restored below. With the anchor at 4,
	// Shift and left arrow selects 3 to 4; the anchor must stay 4 for the next press to move the
	// caret on to 2.
	int32 anchor = fAnchor;
	Select(std::min(anchor, offset), std::max(anchor, offset));
	fAnchor = anchor;
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 modifiers = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
	bool extend = (modifiers & B_SHIFT_KEY) != 0;
	bool collapsed = fSelectionStart == fSelectionEnd;
	// The caret is the end opposite the anchor: for 2 to 4 anchored at 4 it is 2.
	int32 caret = fAnchor == fSelectionStart ? fSelectionEnd : fSelectionStart;
	switch (numBytes > 0 ? bytes[0] : 0) {
		case B_LEFT_ARROW:
			// Without Shift, an arrow key on a selection drops it and puts the caret at that side,
			// without stepping a character further.
			_MoveCaret(collapsed || extend ? _PreviousCharacter(caret) : fSelectionStart, extend);
			return;
		case B_RIGHT_ARROW:
			_MoveCaret(collapsed || extend ? _NextCharacter(caret) : fSelectionEnd, extend);
			return;
		case B_HOME:
			_MoveCaret(0, extend);
			return;
		case B_END:
			_MoveCaret(fLength, extend);
			return;
		case B_BACKSPACE:
			if (!fEditable)
				return;
			// At the start of the text _PreviousCharacter gives 0, so the range is empty and
			// nothing is removed.
			if (collapsed)
				Delete(_PreviousCharacter(fSelectionStart), fSelectionStart);
			else
				Delete();
			return;
		case B_DELETE:
			if (!fEditable)
				return;
			if (collapsed)
				Delete(fSelectionStart, _NextCharacter(fSelectionStart));
			else
				Delete();
			return;
	}
	if (numBytes > 0 && static_cast<unsigned char>(bytes[0]) >= ' ' && fEditable
		&& (modifiers & B_COMMAND_KEY) == 0) {
		// Insert measures with strlen, so bytes must end in a null whatever numBytes says.
		Insert(bytes);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

int32 BTextView::_OffsetAt(float x) const
{
	int32 offset = 0;
	while (offset < fLength) {
		int32 next = _NextCharacter(offset);
		// The boundary lies in the middle of each character: with a left edge of 0 and characters
		// 10 wide, x = 4 gives offset 0 and x = 6 the offset after the first character.
		float middle = fTextRect.left
			+ (StringWidth(fText, offset) + StringWidth(fText, next)) / 2;
		if (x < middle)
			break;
		offset = next;
	}
	return offset;
}

void BTextView::MouseDown(BPoint where)
{
	MakeFocus(true);
	Select(_OffsetAt(where.x), _OffsetAt(where.x));
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The caret depends on the focus, so both gaining and losing it need a redraw.
	Invalidate();
}
