// A program that reports, one line each, the hooks its application gets;
// with a fake registry that hands over a refs launch message.
#include <Application.h>
#include <Entry.h>

#include "app/AppPrivate.h"

#include <stdio.h>

namespace {

// Runs an application that asks itself to quit once it is ready and prints a line from each hook
// it reaches, so the output shows their order. The registry puts a refs message into the launch
// list, giving the application a file to receive at launch.
class FakeRegistry : public be::app::ApplicationHooks {
public:
	status_t Started(BApplication*, const char* signature, BList* launchMessages) override
	{
		BMessage* refs = new BMessage(B_REFS_RECEIVED);
		entry_ref ref(1, 2, "launched");
		refs->AddRef("refs", &ref);
		launchMessages->AddItem(refs);
		printf("started %s\n", signature);
		return B_OK;
	}
	void Quitting(BApplication*) override { printf("quitting\n"); }
	void Stopped(BApplication*) override { printf("stopped\n"); }
};

class Probe : public BApplication {
public:
	Probe() : BApplication("application/x-vnd.test-launch-probe") {}
	void ArgvReceived(int32 argc, char** argv) override
	{
		printf("argv %d", int(argc));
		// Starts at 1 because argv[0] is the program itself: with argc 3 the line reads "argv 3"
		// and then two arguments.
		for (int32 i = 1; i < argc; i++)
			printf(" %s", argv[i]);
		printf("\n");
	}
	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		printf("refs");
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			printf(" %s", ref.name);
		printf("\n");
	}
	void ReadyToRun() override
	{
		printf("ready\n");
		PostMessage(B_QUIT_REQUESTED);
	}
};

} // namespace

int main()
{
	FakeRegistry registry;
	be::app::set_application_hooks(&registry);
	Probe* probe = new Probe;
	probe->Run();
	delete probe;
	fflush(stdout);
	return 0;
}
