// Folders, templates and their attributes as the shaping tests build and
// compare them.
#ifndef SHAPE_FIXTURES_H
#define SHAPE_FIXTURES_H

#include <Message.h>

#include <map>
#include <string>
#include <vector>

// The user attributes of a node (not following a link), by name.
std::map<std::string, std::string> Xattrs(const std::string& path);
void SetXattr(const std::string& path, const std::string& name, const std::string& value);

// What a tree holds, by path relative to its top: the kind and data of
// every entry (a file's bytes, a link's target) and its attributes.
std::map<std::string, std::string> TreeManifest(const std::string& top);

void WriteFile(const std::string& path, const std::string& data);
std::string FileData(const std::string& path);

// The entries of a folder, by name.
std::map<std::string, std::string> Listing(const std::string& folder);

// A message of that code with a "refs" entry for each path and, when one
// is given, the "dir_ref" a Tracker window adds.
BMessage RefsMessage(uint32 what, const std::vector<std::string>& refs,
	const std::string& dir_ref = "");

// The platform's Tracker for a whole test program: started by its command
// (which starts one, hands over and returns), waited for until it answers,
// and ended with the program.
void StartPlatformTracker();
void EndPlatformTracker();

#endif // SHAPE_FIXTURES_H
