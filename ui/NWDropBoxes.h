// NWDropBoxes.h - the two labelled boxes of the settings window that take
// dropped folders: the upper one makes templates, the lower one shapes.
#ifndef NW_DROP_BOXES_H
#define NW_DROP_BOXES_H

#include <Box.h>
#include <Message.h>

class NWDropTemplateBox : public BBox {
public:
	NWDropTemplateBox();
	virtual ~NWDropTemplateBox();

	virtual void MessageReceived(BMessage* message);
};

class NWDropFolderBox : public BBox {
public:
	NWDropFolderBox();
	virtual ~NWDropFolderBox();

	virtual void MessageReceived(BMessage* message);
};

#endif // NW_DROP_BOXES_H
