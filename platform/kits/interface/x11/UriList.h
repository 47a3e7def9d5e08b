// text/uri-list, the format files travel in between applications by drag
// and drop: one URI a line, CRLF line ends, '#' lines are comments.
#ifndef BE_INTERFACE_X11_URI_LIST_H
#define BE_INTERFACE_X11_URI_LIST_H

#include <string>
#include <string_view>
#include <vector>

namespace be::interface::x11 {

// The local paths of the list's file URIs, percent-decoded, in order.
// A URI naming another host than `hostName` (or "localhost", or none), a
// scheme other than file, a bad escape or a relative path is left out.
// Paths are bytes; they need not be UTF-8.
std::vector<std::string> ParseUriList(std::string_view list, std::string_view hostName);

// The file URIs of absolute paths, each line ended by CRLF.
std::string FormatUriList(const std::vector<std::string>& paths);

} // namespace be::interface::x11

#endif
