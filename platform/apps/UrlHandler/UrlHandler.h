// The application: every address of its argv goes to the desktop's opener,
// then it quits.
#ifndef URL_HANDLER_URL_HANDLER_H
#define URL_HANDLER_URL_HANDLER_H

#include <Application.h>

#include <string>

class UrlHandler : public BApplication {
public:
	UrlHandler();

	void ArgvReceived(int32 argc, char** argv) override;
	void ReadyToRun() override;

	// 0 when every address was handed on, 1 otherwise.
	int ExitStatus() const { return fFailed ? 1 : 0; }

private:
	void Open(const char* url);

	bool fFailed = false;
};

#endif
