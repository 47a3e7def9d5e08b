// AppDefs.h - the what-codes of the messages the kits send and understand.
#ifndef _APP_DEFS_H
#define _APP_DEFS_H

#include <SupportDefs.h>

// Four-character codes are multi-character constants by design; GCC's
// lexer warns about those regardless of diagnostic pragmas.
#pragma GCC system_header

enum {
	// Application and looper life.
	B_ABOUT_REQUESTED = '_ABR',
	B_APP_ACTIVATED = '_ACT',
	B_ARGV_RECEIVED = '_ARG',
	B_QUIT_REQUESTED = '_QRQ',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = '_RRC',
	B_PULSE = '_PUL',
	B_CANCEL = '_CNC',

	// Replies.
	B_REPLY = '_RPL',
	B_NO_REPLY = '_NRP',
	B_MESSAGE_NOT_UNDERSTOOD = '_MNU',

	// Data.
	B_SIMPLE_DATA = 'DATA',
	B_MIME_DATA = 'MIME',
	// What a drop's receiver is asked to do with it (in "be:actions").
	B_COPY_TARGET = 'DDCP',
	B_MOVE_TARGET = 'DDMV',
	B_LINK_TARGET = 'DDLN',
	B_TRASH_TARGET = 'DDTR',

	// Scripting.
	B_GET_PROPERTY = 'PGET',
	B_SET_PROPERTY = 'PSET',
	B_CREATE_PROPERTY = 'PCRT',
	B_DELETE_PROPERTY = 'PDEL',
	B_COUNT_PROPERTIES = 'PCNT',
	B_EXECUTE_PROPERTY = 'PEXE',
	B_GET_SUPPORTED_SUITES = 'SUIT',

	// Input and windows.
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MODIFIERS_CHANGED = '_MCH',
	B_WINDOW_ACTIVATED = '_WAC',
	B_WINDOW_MOVED = '_WMV',
	B_WINDOW_RESIZED = '_WRS',
	B_VIEW_MOVED = '_VMV',
	B_VIEW_RESIZED = '_VRS',
	B_ZOOM = '_WZM',
	B_MINIMIZE = '_WMN'
};

#endif // _APP_DEFS_H
