// SymLink.h - BSymLink, a symbolic link itself.
#ifndef _SYM_LINK_H
#define _SYM_LINK_H

#include <Node.h>

class BDirectory;
class BPath;

class BSymLink : public BNode {
public:
	BSymLink();
	BSymLink(const entry_ref* ref);
	BSymLink(const BEntry* entry);
	BSymLink(const char* path);
	BSymLink(const BDirectory* dir, const char* path);
	virtual ~BSymLink();

	status_t SetTo(const BDirectory* dir, const char* path);
	using BNode::SetTo;

	// The link's contents, null-terminated; the length or an error
	// (B_BAD_VALUE when the node is not a link).
	ssize_t ReadLink(char* buffer, size_t size);
	// The path the link leads to, read as if it lived in dirPath.
	ssize_t MakeLinkedPath(const char* dirPath, BPath* path);
	ssize_t MakeLinkedPath(const BDirectory* dir, BPath* path);
	bool IsAbsolute();
};

#endif // _SYM_LINK_H
