// Which addresses the handler passes to the desktop.
#ifndef URL_HANDLER_WEB_ADDRESS_H
#define URL_HANDLER_WEB_ADDRESS_H

#include <string>

// An http or https address (scheme in any case) with nothing in it that a
// program reading it as a command-line argument or a terminal could take
// for something else: no control characters, no spaces.
bool is_web_address(const char* url);

// The address as it can be shown in a debug line: control characters and
// bytes above 0x7e as \xNN.
std::string printable(const char* text);

#endif
