// Copying nodes with their attributes (the user.* xattrs, byte for byte,
// so that the type codes the kits keep in them travel along).
#ifndef COPYATTR_COPIER_H
#define COPYATTR_COPIER_H

#include "WorkQueue.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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
	// links, holes as holes, and names of one file within the copied tree
	// as names of one copy. A target that is the source itself (by another
	// name, or a link to it) is refused before anything is written.
	void CopyTree(const std::string& source, const std::string& target);
	// Copies the attributes of source onto the existing target (with
	// recursive, also onto the entries both folders have).
	void CopyAttributes(const std::string& source, const std::string& target);

	// Waits for the copies under way, makes the hard links and finishes
	// the folders (their mode and times, which copying into them would
	// change). False when anything failed; each failure has been reported
	// on stderr.
	bool Finish();

	// Reports a failure on stderr, one line in one write.
	void Fail(const std::string& path, const char* what, int error);

private:
	struct Folder {
		std::string path;
		struct stat st;
	};
	// A further name of a file already copied: made once that copy is done.
	struct HardLink {
		std::string source;
		std::string copy;    // the first name's copy
		std::string target;  // the new name
		struct stat st;      // of the source
	};
	using NodeKey = std::pair<dev_t, ino_t>;

	void CopyNode(const std::string& source, const std::string& target, unsigned char kind);
	void CopyFolder(const std::string& source, const std::string& target);
	void CopyFile(const std::string& source, const std::string& target);
	void CopyLink(const std::string& source, const std::string& target);
	void CopySpecial(const std::string& source, const std::string& target);
	int OpenTarget(const std::string& source, const struct stat& st, const std::string& target);
	bool LinkToCopy(const std::string& source, const struct stat& st, const std::string& target);
	void MakeLink(const HardLink& link);
	bool CopyData(int in, int out, off_t size, const std::string& target);
	bool CopyRange(int in, int out, off_t at, off_t length, off_t* copied,
		const std::string& target);
	void FailSame(const std::string& source, const std::string& target);
	void Report(const std::string& line);
	void CopyXattrs(int in, int out, const std::string& source, const std::string& target);
	void Trace(const std::string& source, const std::string& target);

	const CopyOptions& fOptions;
	std::atomic<bool> fFailed{false};
	std::vector<Folder> fFolders;
	std::mutex fLinksLock;
	std::map<NodeKey, std::string> fCopies;  // files with several names: their first copy
	std::vector<HardLink> fLinks;
	WorkQueue fQueue;
};

#endif
