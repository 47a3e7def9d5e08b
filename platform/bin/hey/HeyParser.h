// hey's command line, turned into a scripting message, and the reply
// turned into text. Apart from main() so that it can be tested alone.
#ifndef HEY_PARSER_H
#define HEY_PARSER_H

#include <Message.h>

#include <string>

namespace hey {

struct Request {
	std::string target;   // the application's signature
	BMessage message;
};

// argv without the program name: <target> <verb> [<property> [<selector>]
// [of <property> [<selector>]]...] [to <value>] [with <name>=<value>...].
// A selector is an index (3, [3]), a reverse index (-1: the last) or a
// name ("name", or any word that is not a number). B_OK, or B_BAD_VALUE
// with the reason in *error.
status_t parse(int count, const char* const* arguments, Request* request, std::string* error);

// Parses a value as hey does: true/false, integers, decimals,
// BPoint(x,y), BRect(l,t,r,b), else a string (quotes removed).
status_t add_value(BMessage* message, const char* name, const std::string& text);

// The reply as a person reads it: the "result" values, one a line, or
// the error; *failed tells whether the reply reports an error.
std::string describe_reply(const BMessage& reply, bool* failed);

} // namespace hey

#endif
