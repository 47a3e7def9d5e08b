// The other team of the benchmarks. It answers B_GET_PROPERTY "Value" of
// "Item" i through ResolveSpecifier, and, launched with BENCH_NOTIFY_FD
// set, writes one byte there: from RefsReceived (then quits), or at the
// top of main with BENCH_AT_MAIN set (the fork-and-exec baseline).
#include <Application.h>
#include <Handler.h>
#include <Message.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

void notify()
{
	const char* fd = getenv("BENCH_NOTIFY_FD");
	if (fd != nullptr) {
		char byte = 1;
		ssize_t written = write(atoi(fd), &byte, 1);
		(void)written;
	}
}

class Item : public BHandler {
public:
	explicit Item(int32 index) : BHandler("item"), fIndex(index) {}
	BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
		const char* property) override
	{
		if (strcmp(property, "Value") == 0)
			return this;
		return BHandler::ResolveSpecifier(message, index, specifier, what, property);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_GET_PROPERTY) {
			BHandler::MessageReceived(message);
			return;
		}
		BMessage reply(B_REPLY);
		reply.AddString("result", ("item " + std::to_string(fIndex)).c_str());
		reply.AddInt32("error", B_OK);
		message->SendReply(&reply);
	}

private:
	int32 fIndex;
};

class BenchApp : public BApplication {
public:
	BenchApp() : BApplication("application/x-vnd.test-teams-bench") {}
	void ReadyToRun() override
	{
		for (int32 i = 0; i < 4; i++) {
			fItems[i] = new Item(i);
			AddHandler(fItems[i]);
		}
	}
	void RefsReceived(BMessage*) override
	{
		notify();
		Quit();
	}
	BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
		const char* property) override
	{
		int32 item;
		if (strcmp(property, "Item") == 0 && specifier->FindInt32("index", &item) == B_OK
			&& item >= 0 && item < 4) {
			message->PopSpecifier();
			return fItems[item];
		}
		return BApplication::ResolveSpecifier(message, index, specifier, what, property);
	}

private:
	Item* fItems[4] = {};
};

} // namespace

int main()
{
	if (getenv("BENCH_AT_MAIN") != nullptr) {
		notify();
		return 0;
	}
	BenchApp* app = new BenchApp;
	app->Run();
	delete app;
	return 0;
}
