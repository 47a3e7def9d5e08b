// NodeInfo.h - BNodeInfo, a node's file type and icons.
#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <InterfaceDefs.h>
#include <Node.h>

class BBitmap;
struct entry_ref;

// The type is kept in the "BEOS:TYPE" attribute, the icons in
// "BEOS:M:STD_ICON" (16 x 16) and "BEOS:L:STD_ICON" (32 x 32), both
// B_CMAP8 pixels row by row.
class BNodeInfo {
public:
	BNodeInfo();
	BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// type holds B_MIME_TYPE_LENGTH bytes.
	status_t GetType(char* type) const;
	// NULL removes the type.
	status_t SetType(const char* type);
	status_t GetPreferredApp(char* signature) const;
	status_t SetPreferredApp(const char* signature);

	// The bitmap must be B_CMAP8 and of the icon's size.
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// NULL removes the icon.
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	// The node's own icon, else the platform's icon for its kind (folder,
	// application, file).
	status_t GetTrackerIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	// The same for the entry ref names; a symbolic link is followed.
	static status_t GetTrackerIcon(const entry_ref* ref, BBitmap* icon,
		icon_size which = B_LARGE_ICON);

	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

private:
	BNode* fNode;
	status_t fCStatus;
};

#endif // _NODE_INFO_H
