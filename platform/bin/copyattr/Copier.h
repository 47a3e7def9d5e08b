// Copying nodes with their attributes (the user.* xattrs, byte for byte,
// so that the type codes the kits keep in them travel along).
#ifndef COPYATTR_COPIER_H
#define COPYATTR_COPIER_H

#include "WorkQueue.h"

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <vector>

struct CopyOptions {
	bool data = false;
	bool recursive = false;
	bool verbose = false;
	std::vector<std::string> names;  // only these attributes; all when empty
};

class Copier {
public:
	explicit Copier(const CopyOptions& options);

	// Makes target a copy of source: data, attributes, mode and times.
	// A folder is copied with its contents; symbolic links are copied as
	// links.
	void CopyTree(const std::string& source, const std::string& target);
	// Copies the attributes of source onto the existing target (with
	// recursive, also onto the entries both folders have).
	void CopyAttributes(const std::string& source, const std::string& target);

	// Waits for the copies under way and finishes the folders (their mode
	// and times, which copying into them would change). False when
	// anything failed; each failure has been reported on stderr.
	bool Finish();

	// Reports a failure on stderr, one line in one write.
	void Fail(const std::string& path, const char* what, int error);

private:
	struct Folder {
		std::string path;
		struct stat st;
	};

	void CopyNode(const std::string& source, const std::string& target, unsigned char kind);
	void CopyFolder(const std::string& source, const std::string& target);
	void CopyFile(const std::string& source, const std::string& target);
	void CopyLink(const std::string& source, const std::string& target);
	void CopySpecial(const std::string& source, const std::string& target);
	bool CopyData(int in, int out, off_t size, const std::string& target);
	void CopyXattrs(int in, int out, const std::string& source, const std::string& target);
	void Trace(const std::string& source, const std::string& target);

	const CopyOptions& fOptions;
	std::atomic<bool> fFailed{false};
	std::vector<Folder> fFolders;
	WorkQueue fQueue;
};

#endif
