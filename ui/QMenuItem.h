// QMenuItem.h - a command item that draws a mini icon left of its label.
#ifndef Q_MENU_ITEM_H
#define Q_MENU_ITEM_H

#include <MenuItem.h>

class BBitmap;
class BNode;
struct entry_ref;

class QMenuItem : public BMenuItem {
public:
	// The icon source is read here and stays the caller's.
	QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
		const entry_ref* ref);
	QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
		BNode* node);
	// NULL for no icon.
	QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
		const BBitmap* bitmap);
	// 256 bytes of B_CMAP8 indices, 16 rows of 16, or NULL for no icon.
	QMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers,
		const char* bits);
	virtual ~QMenuItem();

	virtual void DrawContent();
	virtual void Highlight(bool on);

	void MakeBitmap(const char* bits, uint32 length);

private:
	BBitmap* icon_bitmap;
};

#endif // Q_MENU_ITEM_H
