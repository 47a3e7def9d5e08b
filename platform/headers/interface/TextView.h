// TextView.h - BTextView for one line of text: typing, the caret, a
// selection, Backspace and Delete, the arrows, Home and End.
//
// Line breaks are not taken: Enter (and any other key the view does not
// edit with) goes on to BView::KeyDown, so the view's owner decides what
// it means. Offsets are in bytes and always fall between UTF-8 characters.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <View.h>

class BTextView : public BView {
public:
	// textRect is where the text is drawn, in the view's coordinates.
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags);
	virtual ~BTextView();

	void SetText(const char* text);
	const char* Text() const;
	int32 TextLength() const;
	// At the selection, replacing what is selected; the caret after it.
	void Insert(const char* text);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;

	// Text past the limit is not taken (cut at a character's start).
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;
	void MakeEditable(bool editable = true);
	bool IsEditable() const;

	BRect TextRect() const;
	void SetTextRect(BRect rect);

	virtual void Draw(BRect updateRect);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MakeFocus(bool focus = true);

private:
	int32 _OffsetAt(float x) const;
	int32 _PreviousCharacter(int32 offset) const;
	int32 _NextCharacter(int32 offset) const;
	void _Replace(int32 start, int32 end, const char* text, int32 length);
	void _MoveCaret(int32 offset, bool extend);

	char* fText;
	int32 fLength;
	int32 fSelectionStart;
	int32 fSelectionEnd;
	int32 fAnchor;
	int32 fMaxBytes;
	BRect fTextRect;
	bool fEditable;
};

#endif
