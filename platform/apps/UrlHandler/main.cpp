// UrlHandler: opens the web addresses it is given (as argv, from a shell
// or from be_roster->Launch) with the desktop's xdg-open, run directly,
// without a shell, in a session of its own. Other schemes are refused.
// Exit status: 0 when every address was handed on, 1 when one was refused
// or no xdg-open was found.
#include "UrlHandler.h"

int main()
{
	UrlHandler* handler = new UrlHandler;
	handler->Run();
	int status = handler->ExitStatus();
	delete handler;
	return status;
}
