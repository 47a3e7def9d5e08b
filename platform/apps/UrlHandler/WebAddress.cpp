/*
 * Decides by prefix and by a scan of every byte whether an address may be passed on, and makes any
 * text fit to print.
 */
#include "WebAddress.h"

#include <stdio.h>
#include <strings.h>

bool is_web_address(const char* url)
{
	size_t prefix;
	if (strncasecmp(url, "http://", 7) == 0)
		prefix = 7;
	else if (strncasecmp(url, "https://", 8) == 0)
		prefix = 8;
	else
		return false;
	if (url[prefix] == '\0')
		return false;
	for (const unsigned char* at = reinterpret_cast<const unsigned char*>(url); *at != '\0'; at++) {
		// Read as unsigned, bytes from 0x80 up pass; as signed chars they would count as below
		// 0x20.
		if (*at <= 0x20 || *at == 0x7f)
			return false;
	}
	return true;
}

std::string printable(const char* text)
{
	std::string result;
	for (const unsigned char* at = reinterpret_cast<const unsigned char*>(text); *at != '\0'; at++) {
		if (*at < 0x20 || *at > 0x7e) {
			// Four characters and the terminator: byte 0x1b becomes \x1b.
			char escaped[5];
			snprintf(escaped, sizeof(escaped), "\\x%02x", *at);
			result += escaped;
		} else {
			result += char(*at);
		}
	}
	return result;
}
