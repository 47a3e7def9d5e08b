// The pieces of a freedesktop.org trash entry: the .trashinfo text and the
// names an entry may take in the trash.
#ifndef STORAGE_TRASH_INFO_H
#define STORAGE_TRASH_INFO_H

#include <ctime>
#include <string>
#include <vector>

namespace be::storage {

// "[Trash Info]", Path= (the bytes of originalPath URL-escaped) and
// DeletionDate= (local time, YYYY-MM-DDThh:mm:ss).
std::string trash_info_text(const std::string& originalPath, time_t deletedAt);

// The name of the entry in the trash on the attempt-th try (from 1):
// the name itself, then "name.2.ext", "name.3.ext" ... (the number before
// the first dot that is not the leading one), shortened where needed so
// that the name with ".trashinfo" still fits a file name.
std::string trash_entry_name(const std::string& name, int attempt);

// The lines of text, without their ends (LF or CRLF).
std::vector<std::string> text_lines(const std::string& text);

// Undoes the URL escapes of a Path= or a directorysizes name, giving the
// raw bytes; false for a broken escape or an escaped NUL.
bool trash_unescaped(const std::string& text, std::string* bytes);

// What an info file says: Path= with its escapes undone (the raw bytes)
// and DeletionDate= as seconds (0 when it is missing or unreadable).
// False when the text is no info file or Path= is missing or badly escaped.
bool parse_trash_info(const std::string& text, std::string* path, time_t* deletedAt);

} // namespace be::storage

#endif
