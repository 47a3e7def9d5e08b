/*
 * Builds a scripting message from command words and renders the reply as text. parse goes through
 * the words once, left to right: target, verb, a chain of specifiers, then an optional value and
 * named arguments. The type of each selector and value is chosen from its spelling alone, so the
 * order in which the spellings are tried decides the result. parse and describe_reply share no
 * state; the caller sends the message between the two.
 */
#include "HeyParser.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Messenger.h>
#include <Path.h>
#include <Rect.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace hey {

namespace {

struct Verb {
	const char* name;
	uint32 what;
};

const Verb kVerbs[] = {
	{"get", B_GET_PROPERTY}, {"set", B_SET_PROPERTY}, {"count", B_COUNT_PROPERTIES},
	{"do", B_EXECUTE_PROPERTY}, {"execute", B_EXECUTE_PROPERTY},
	{"create", B_CREATE_PROPERTY}, {"delete", B_DELETE_PROPERTY},
	{"getsuites", B_GET_SUPPORTED_SUITES}, {"quit", B_QUIT_REQUESTED},
};

// A verb, or a four-character code written as 'abcd'.
bool parse_verb(const std::string& word, uint32* what)
{
	// Verbs match in any case, so GET works; the keywords in is_keyword must be lower case.
	for (const Verb& verb : kVerbs) {
		if (strcasecmp(word.c_str(), verb.name) == 0) {
			*what = verb.what;
			return true;
		}
	}
	// The first letter goes into the top byte: 'abcd' gives 0x61626364. The uint8 casts keep a
	// character above 0x7f from being sign-extended over the other bytes.
	if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
		*what = uint32(uint8(word[1])) << 24 | uint32(uint8(word[2])) << 16
			| uint32(uint8(word[3])) << 8 | uint8(word[4]);
		return true;
	}
	return false;
}

// An integer in C's notations (42, -7, 0x10, 017); *tooLarge when an
// int64 cannot hold it.
bool parse_integer(const std::string& text, int64* value, bool* tooLarge)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	// strtoll does not reset errno on success, so an ERANGE left from earlier would look like an
	// overflow here.
	errno = 0;
	*value = strtoll(text.c_str(), &end, 0);
	*tooLarge = errno == ERANGE;
	// Text after the digits makes it no number ("3rd" fails). A number that overflows still
	// returns true, so callers must check *tooLarge as well.
	return *end == '\0';
}

bool fits_int32(int64 value)
{
	return value >= INT32_MIN && value <= INT32_MAX;
}

std::string unquote(const std::string& text)
{
	// One matching pair is removed; a lone quote character is shorter than two and stays.
	if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'')
		&& text.back() == text.front())
		return text.substr(1, text.size() - 2);
	return text;
}

// These words end a property chain wherever they stand bare. An item named "to" can still be
// selected if its quotes reach the parser, since the comparison then fails.
bool is_keyword(const std::string& word)
{
	return word == "of" || word == "to" || word == "with";
}

// One property and its selector, when one follows.
status_t add_specifier(BMessage* message, const std::string& property,
	const std::string* selector)
{
	if (selector == nullptr)
		return message->AddSpecifier(property.c_str());
	std::string text = *selector;
	bool bracketed = text.size() > 2 && text.front() == '[' && text.back() == ']';
	if (bracketed)
		text = text.substr(1, text.size() - 2);
	int64 index;
	bool tooLarge;
	if (parse_integer(text, &index, &tooLarge)) {
		// A number out of range is refused rather than looked up as a name. parse recognises this
		// code and reports the selector.
		if (tooLarge || !fits_int32(index))
			return B_BAD_INDEX;
		if (index >= 0 || bracketed)
			return message->AddSpecifier(property.c_str(), int32(index));
		// -1 is the last item: reverse index 0.
		BMessage specifier(B_REVERSE_INDEX_SPECIFIER);
		specifier.AddString("property", property.c_str());
		// -3 becomes 2, the third from the end. Adding 1 before negating keeps even INT32_MIN
		// within range: it gives 2147483647.
		specifier.AddInt32("index", int32(-(index + 1)));
		return message->AddSpecifier(&specifier);
	}
	// Quotes force a name: "3" with its quotes is no integer above, so it arrives here and selects
	// the item called 3.
	return message->AddSpecifier(property.c_str(), unquote(text).c_str());
}

// Reads exactly count numbers between the prefix and the closing parenthesis. For "BPoint(10, 20)"
// inside is "10, 20": strtof stops at the comma, the inner loop skips to 20, and the cursor ends
// on the terminator. A missing number or a surplus one returns false.
bool parse_floats(const std::string& text, const char* prefix, int count, float* values)
{
	size_t length = strlen(prefix);
	if (text.compare(0, length, prefix) != 0 || text.back() != ')')
		return false;
	std::string inside = text.substr(length, text.size() - length - 1);
	char* cursor = inside.data();
	for (int i = 0; i < count; i++) {
		char* end;
		values[i] = strtof(cursor, &end);
		if (end == cursor)
			return false;
		cursor = end;
		while (*cursor == ',' || *cursor == ' ')
			cursor++;
	}
	return *cursor == '\0';
}

std::string describe_field(const BMessage& reply, const char* name, type_code type, int32 index)
{
	char buffer[128];
	switch (type) {
		case B_STRING_TYPE: {
			const char* text = nullptr;
			reply.FindString(name, index, &text);
			return text != nullptr ? text : "";
		}
		case B_INT32_TYPE: {
			int32 value = 0;
			reply.FindInt32(name, index, &value);
			return std::to_string(value);
		}
		case B_BOOL_TYPE: {
			bool value = false;
			reply.FindBool(name, index, &value);
			return value ? "true" : "false";
		}
		case B_FLOAT_TYPE: {
			float value = 0;
			reply.FindFloat(name, index, &value);
			snprintf(buffer, sizeof(buffer), "%g", value);
			return buffer;
		}
		case B_RECT_TYPE: {
			BRect rect;
			reply.FindRect(name, index, &rect);
			// add_value can read this form back, because parse_floats skips the comma and the
			// space.
			snprintf(buffer, sizeof(buffer), "BRect(%g, %g, %g, %g)", rect.left, rect.top,
				rect.right, rect.bottom);
			return buffer;
		}
		case B_POINT_TYPE: {
			BPoint point;
			reply.FindPoint(name, index, &point);
			snprintf(buffer, sizeof(buffer), "BPoint(%g, %g)", point.x, point.y);
			return buffer;
		}
		case B_REF_TYPE: {
			entry_ref ref;
			reply.FindRef(name, index, &ref);
			BPath path(&ref);
			return path.InitCheck() == B_OK ? path.Path() : (ref.name != nullptr ? ref.name : "");
		}
		default:
			// A type without a case above is shown by its code, one character per byte from the
			// top down.
			snprintf(buffer, sizeof(buffer), "<%c%c%c%c value>", char(type >> 24),
				char(type >> 16), char(type >> 8), char(type));
			return buffer;
	}
}

} // namespace

status_t add_value(BMessage* message, const char* name, const std::string& text)
{
	int64 integer;
	bool tooLarge;
	float values[4];
	char* end = nullptr;
	if (text == "true" || text == "false")
		return message->AddBool(name, text == "true");
	// The narrowest type wins: 10 is sent as an int32, 3000000000 as an int64. An integer beyond
	// int64 falls through and becomes a float.
	if (parse_integer(text, &integer, &tooLarge) && !tooLarge) {
		if (fits_int32(integer))
			return message->AddInt32(name, int32(integer));
		return message->AddInt64(name, integer);
	}
	float number = strtof(text.c_str(), &end);
	// For empty text strtof consumes nothing and *end is already the terminator, so without the
	// first test it would be sent as 0 instead of an empty string.
	if (!text.empty() && *end == '\0')
		return message->AddFloat(name, number);
	if (parse_floats(text, "BPoint(", 2, values))
		return message->AddPoint(name, BPoint(values[0], values[1]));
	if (parse_floats(text, "BRect(", 4, values))
		return message->AddRect(name, BRect(values[0], values[1], values[2], values[3]));
	return message->AddString(name, unquote(text).c_str());
}

// On failure request may be partly filled, so use it only after B_OK.
status_t parse(int count, const char* const* arguments, Request* request, std::string* error)
{
	std::vector<std::string> words(arguments, arguments + count);
	if (words.size() < 2) {
		*error = "usage: hey <signature> <verb> [<property> [<index>|\"<name>\"] [of ...]] "
			"[to <value>] [with <name>=<value> ...]";
		return B_BAD_VALUE;
	}
	request->target = words[0];
	uint32 what;
	if (!parse_verb(words[1], &what)) {
		*error = "unknown verb: " + words[1];
		return B_BAD_VALUE;
	}
	BMessage& message = request->message;
	// Specifiers are appended, so those of an earlier parse into the same request must go first.
	message.MakeEmpty();
	message.what = what;
	size_t i = 2;
	while (i < words.size() && !is_keyword(words[i])) {
		std::string property = words[i++];
		const std::string* selector = nullptr;
		if (i < words.size() && !is_keyword(words[i]))
			selector = &words[i++];
		// Specifiers are added in the order written, innermost first: "Title of Window 0" adds
		// Title, then Window. The receiver resolves them from the last one added.
		if (add_specifier(&message, property, selector) == B_BAD_INDEX) {
			*error = "index out of range: " + *selector;
			return B_BAD_VALUE;
		}
		if (i < words.size() && words[i] == "of") {
			if (++i == words.size()) {
				*error = "a property must follow \"of\"";
				return B_BAD_VALUE;
			}
		} else if (i < words.size() && !is_keyword(words[i])) {
			*error = "expected \"of\", \"to\" or \"with\" before " + words[i];
			return B_BAD_VALUE;
		}
	}
	if (i < words.size() && words[i] == "to") {
		if (++i == words.size()) {
			*error = "a value must follow \"to\"";
			return B_BAD_VALUE;
		}
		add_value(&message, "data", words[i++]);
	}
	if (i < words.size() && words[i] == "with") {
		for (i++; i < words.size(); i++) {
			// Only the first equals sign divides: a=b=c sets a to "b=c".
			size_t equals = words[i].find('=');
			if (equals == std::string::npos || equals == 0) {
				*error = "expected <name>=<value>, not " + words[i];
				return B_BAD_VALUE;
			}
			add_value(&message, words[i].substr(0, equals).c_str(), words[i].substr(equals + 1));
		}
	}
	// Catches a second word after the "to" value, and an "of" directly after the verb, which the
	// property loop never enters.
	if (i < words.size()) {
		*error = "unexpected " + words[i];
		return B_BAD_VALUE;
	}
	return B_OK;
}

std::string describe_reply(const BMessage& reply, bool* failed)
{
	int32 status = B_OK;
	// An "error" field holding B_OK is a success, so both its presence and its value count.
	bool hasError = reply.FindInt32("error", &status) == B_OK;
	*failed = (hasError && status != B_OK) || reply.what == B_MESSAGE_NOT_UNDERSTOOD
		|| reply.what == B_NO_REPLY;
	if (*failed) {
		std::string text = strerror(hasError ? status : B_ERROR);
		const char* detail = nullptr;
		if (reply.FindString("message", &detail) == B_OK && detail != nullptr)
			text += std::string(" (") + detail + ")";
		return text + "\n";
	}
	std::string text;
	for (const char* name : {"result", "suites"}) {
		type_code type;
		int32 values = 0;
		if (reply.GetInfo(name, &type, &values) != B_OK)
			continue;
		for (int32 index = 0; index < values; index++)
			text += describe_field(reply, name, type, index) + "\n";
	}
	// A successful reply with neither field, as a set may give, still prints a line.
	return text.empty() ? "OK\n" : text;
}

} // namespace hey
