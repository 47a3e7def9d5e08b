// Answers the kits give to scripting requests.
#ifndef APP_SCRIPTING_H
#define APP_SCRIPTING_H

#include <Message.h>

namespace be::app {

// Whether message asks for a property (it has specifiers or a scripting
// command as its code).
bool is_scripting_request(const BMessage* message);

// Answers B_MESSAGE_NOT_UNDERSTOOD with "error" and "message".
void send_script_error(BMessage* request, status_t error, const char* text);

// Answers B_REPLY with "error" B_OK and what result already holds.
void send_script_result(BMessage* request, BMessage* result);

} // namespace be::app

#endif
