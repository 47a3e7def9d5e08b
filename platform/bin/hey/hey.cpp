// hey: sends a scripting request to an application and prints the answer.
//
//   hey <signature> <verb> <property> [<selector>] [of <property> ...]
//       [to <value>] [with <name>=<value> ...]
//
// Exit status 0 when the application answered without an error, 1 when the
// request could not be sent or the answer reports an error, 2 for a command
// line it does not understand.
#include "HeyParser.h"

#include <Messenger.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
	hey::Request request;
	std::string error;
	if (hey::parse(argc - 1, argv + 1, &request, &error) != B_OK) {
		fprintf(stderr, "hey: %s\n", error.c_str());
		return 2;
	}
	status_t status;
	BMessenger target(request.target.c_str(), -1, &status);
	if (status != B_OK || !target.IsValid()) {
		fprintf(stderr, "hey: cannot find %s: %s\n", request.target.c_str(),
			strerror(status != B_OK ? status : B_BAD_PORT_ID));
		return 1;
	}
	BMessage reply;
	status = target.SendMessage(&request.message, &reply);
	if (status != B_OK) {
		fprintf(stderr, "hey: sending to %s failed: %s\n", request.target.c_str(),
			strerror(status));
		return 1;
	}
	bool failed = false;
	fputs(hey::describe_reply(reply, &failed).c_str(), stdout);
	return failed ? 1 : 0;
}
