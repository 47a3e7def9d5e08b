// StatusBar.h - BStatusBar, a bar that fills as work advances, with a
// label and a text on its left and a trailing label and text on its right.
#ifndef _STATUS_BAR_H
#define _STATUS_BAR_H

#include <View.h>

// Messages a status bar takes from another thread: "delta" (float),
// "text" and "trailing_text" (strings) as Update and Reset take them.
enum {
	B_UPDATE_STATUS_BAR = 'SBUP',
	B_RESET_STATUS_BAR = 'SBRS'
};

class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = NULL,
		const char* trailingLabel = NULL);
	virtual ~BStatusBar();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	virtual void GetPreferredSize(float* width, float* height);

	// Adds delta to the value (kept between 0 and the maximum) and, when
	// given, sets the texts.
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);
	// Back to 0 with empty texts and, when given, new labels.
	virtual void Reset(const char* label = NULL, const char* trailingLabel = NULL);
	virtual void SetText(const char* text);
	virtual void SetTrailingText(const char* text);
	virtual void SetMaxValue(float max);
	virtual void SetBarColor(rgb_color color);
	virtual void SetBarHeight(float height);

	float CurrentValue() const;
	float MaxValue() const;
	rgb_color BarColor() const;
	float BarHeight() const;
	const char* Text() const;
	const char* TrailingText() const;
	const char* Label() const;
	const char* TrailingLabel() const;

private:
	BStatusBar(const BStatusBar&);
	BStatusBar& operator=(const BStatusBar&);

	static void Replace(char** field, const char* text);
	float TextHeight() const;
	BRect BarFrame() const;

	char* fLabel;
	char* fTrailingLabel;
	char* fText;
	char* fTrailingText;
	float fMax;
	float fCurrent;
	float fBarHeight;
	rgb_color fBarColor;
};

#endif // _STATUS_BAR_H
