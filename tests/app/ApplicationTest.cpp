// BApplication: the launch sequence, hook dispatch, quitting through the
// windows, and the standard scripting properties.
#include <Application.h>
#include <FindDirectory.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>

#include "app/AppPrivate.h"

#include <gtest/gtest.h>

#include "Command.h"

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run_probe(const std::string& arguments)
{
	testlib::CommandResult probe = testlib::RunCommand(std::string(APP_LAUNCH_PROBE) + arguments);
	// EXPECT rather than ASSERT, which does not compile in a function that returns a value; the
	// output still goes back, so the caller's comparison shows what was printed.
	EXPECT_EQ(probe.status, 0);
	return probe.output;
}

TEST(ApplicationLaunch, ArgvThenLaunchMessageThenReadyToRun)
{
	// The count includes the program itself: 3 is the program, "one" and "two words", which the
	// shell's quotes keep as one argument.
	EXPECT_EQ(run_probe(" one 'two words'"),
		"started application/x-vnd.test-launch-probe\n"
		"argv 3 one two words\n"
		"refs launched\n"
		"ready\n"
		"quitting\n"
		"stopped\n");
}

// Arguments that all name entries come as refs, in the argv message's
// place; B_ARGV_ONLY keeps them argv.
TEST(ApplicationLaunch, ArgumentsThatNameEntriesComeAsRefs)
{
	std::string folder = std::string(getenv("HOME")) + "/launch-entries";
	ASSERT_EQ(system(("mkdir -p '" + folder + "/Sub' && touch '" + folder + "/file'").c_str()), 0);
	// The root directory has no name of its own, so "/" arrives as a ref named ".".
	EXPECT_EQ(run_probe(" '" + folder + "/Sub' '" + folder + "/file' /"),
		"started application/x-vnd.test-launch-probe\n"
		"refs Sub file .\n"
		"refs launched\n"
		"ready\n"
		"quitting\n"
		"stopped\n");
	// One argument that names no entry is enough to keep them all as argv: "none" was never
	// created, so "Sub" stays a plain string too.
	EXPECT_EQ(run_probe(" '" + folder + "/Sub' '" + folder + "/none'"),
		"started application/x-vnd.test-launch-probe\n"
		"argv 3 " + folder + "/Sub " + folder + "/none\n"
		"refs launched\n"
		"ready\n"
		"quitting\n"
		"stopped\n");
	const std::string argv_only = std::string(APP_LAUNCH_PROBE) + "-argv-only";
	FILE* pipe = popen((argv_only + " '" + folder + "/Sub'").c_str(), "r");
	std::string out;
	char buffer[256];
	while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr)
		out += buffer;
	ASSERT_NE(pipe, nullptr);
	EXPECT_EQ(pclose(pipe), 0);
	EXPECT_NE(out.find("argv 2 " + folder + "/Sub\n"), std::string::npos) << out;
}

TEST(ApplicationLaunch, NoArgvMessageWithoutArguments)
{
	EXPECT_EQ(run_probe(""),
		"started application/x-vnd.test-launch-probe\n"
		"refs launched\n"
		"ready\n"
		"quitting\n"
		"stopped\n");
}

// A window stand-in: a looper in the application's window list.
class FakeWindow : public BLooper {
public:
	FakeWindow(const char* name, bool agree, std::vector<std::string>* journal)
		: BLooper(name), fAgree(agree), fJournal(journal)
	{
		// The window list follows the object's lifetime: the destructor takes it off again, so a
		// falling window count shows that a looper which quit was really deleted.
		be::app::application_add_window(this);
	}
	~FakeWindow() override { be::app::application_remove_window(this); }
	bool QuitRequested() override
	{
		fJournal->push_back(std::string(Name()) + " asked");
		return fAgree;
	}
	// Answers any request that reaches it with its name.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_GET_PROPERTY) {
			BLooper::MessageReceived(message);
			return;
		}
		BMessage reply(B_REPLY);
		reply.AddString("result", Name());
		message->SendReply(&reply);
	}
	// Returning this directs the request to MessageReceived() above, which answers it; "Title" is
	// the one property claimed.
	BHandler* ResolveSpecifier(BMessage* message, int32, BMessage*, int32,
		const char* property) override
	{
		return std::string(property) == "Title" ? this : nullptr;
	}
	// Public so that a test can turn a refusal into consent between two attempts to quit.
	bool fAgree;

private:
	// Borrowed, so the vector has to outlive the window.
	std::vector<std::string>* fJournal;
};

class HookApp : public BApplication {
public:
	HookApp() : BApplication("application/x-vnd.test-hooks") {}

	void ReadyToRun() override
	{
		// IsLaunching() is recorded here because it has to be still true inside ReadyToRun(),
		// while the test finds it false after Run().
		journal.push_back(IsLaunching() ? "ready (launching)" : "ready");
		PostMessage(B_ABOUT_REQUESTED);
		BMessage active(B_APP_ACTIVATED);
		active.AddBool("active", true);
		PostMessage(&active);
		PostMessage(B_PULSE);
		// Messages are handled in the order posted, so when this one arrives the three before it
		// have been through their hooks and Quit() cuts none of them off.
		PostMessage('last');
	}
	void RefsReceived(BMessage*) override { journal.push_back("refs"); }
	void AboutRequested() override { journal.push_back("about"); }
	void AppActivated(bool active) override { journal.push_back(active ? "active" : "inactive"); }
	void Pulse() override { journal.push_back("pulse"); }
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'last') {
			journal.push_back("last");
			Quit();
			return;
		}
		BApplication::MessageReceived(message);
	}
	std::vector<std::string> journal;
};

TEST(Application, HooksInOrderAndLaunchMessagesFirst)
{
	auto* app = new HookApp;
	ASSERT_EQ(be_app, app);
	ASSERT_EQ(app->InitCheck(), B_OK);
	EXPECT_TRUE(BMessenger("application/x-vnd.test-hooks").IsValid());
	// Posted before Run(), this waits in the queue; it still has to be handled ahead of
	// ReadyToRun(), hence "refs" first in the journal.
	app->PostMessage(B_REFS_RECEIVED);
	app->Run();
	EXPECT_EQ(app->journal, (std::vector<std::string>{"refs", "ready (launching)", "about",
		"active", "pulse", "last"}));
	EXPECT_FALSE(app->IsLaunching());
	delete app;
	EXPECT_EQ(be_app, nullptr);
}

TEST(Application, QuitRequestedAsksEveryWindow)
{
	std::vector<std::string> journal;
	BApplication app("application/x-vnd.test-quit");
	// On the heap, because a looper deletes itself when it quits.
	auto* keeper = new FakeWindow("keeper", false, &journal);
	auto* leaver = new FakeWindow("leaver", true, &journal);
	keeper->Run();
	leaver->Run();

	EXPECT_FALSE(app.QuitRequested());
	// The window added last is asked first. The leaver quits although the keeper then refuses, so
	// a refused quit can still have closed some windows.
	EXPECT_EQ(journal, (std::vector<std::string>{"leaver asked", "keeper asked"}));
	EXPECT_EQ(be::app::application_count_windows(), 1) << "the leaver quit";

	keeper->fAgree = true;
	EXPECT_TRUE(app.QuitRequested());
	EXPECT_EQ(be::app::application_count_windows(), 0);
}

// A settings window's way: it posts its last record to the application as
// it quits.
class PostingWindow : public FakeWindow {
public:
	using FakeWindow::FakeWindow;
	void Quit() override
	{
		// Posted before the base call, since BLooper::Quit() destroys the looper and does not
		// return when called from the looper's own thread.
		be_app->PostMessage('last');
		FakeWindow::Quit();
	}
};

class QuitJournalApp : public BApplication {
public:
	QuitJournalApp() : BApplication("application/x-vnd.test-quit-posts") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'last')
			journal.push_back("last words");
		else
			BApplication::MessageReceived(message);
	}
	std::vector<std::string> journal;
};

TEST(Application, WhatWindowsPostAsTheyQuitIsHandledBeforeTheLoopEnds)
{
	auto* app = new QuitJournalApp;
	auto* window = new PostingWindow("window", true, &app->journal);
	window->Run();
	// A quit request from outside the application, as a logout sends it.
	ASSERT_EQ(BMessenger(app).SendMessage(B_QUIT_REQUESTED), B_OK);
	app->Run();
	// The window's message joins the queue behind the quit request being handled, so the loop must
	// go on to it before ending; otherwise "last words" would be missing.
	EXPECT_EQ(app->journal, (std::vector<std::string>{"window asked", "last words"}));
	EXPECT_EQ(be::app::application_count_windows(), 0);
	delete app;
}

TEST(Application, PutsThePlatformsCommandsOnThePath)
{
	BPath bin;
	ASSERT_EQ(find_directory(B_BEOS_BIN_DIRECTORY, &bin), B_OK);
	// A known starting value allows an exact comparison. The change to PATH outlives the first
	// application, which is what gives the second one a path already extended.
	setenv("PATH", "/usr/bin:/bin", 1);
	{
		BApplication app("application/x-vnd.test-path");
		EXPECT_EQ(std::string(getenv("PATH")), std::string(bin.Path()) + ":/usr/bin:/bin");
	}
	{
		BApplication again("application/x-vnd.test-path");
		EXPECT_EQ(std::string(getenv("PATH")), std::string(bin.Path()) + ":/usr/bin:/bin")
			<< "a folder already on the path is not added twice";
	}
}

TEST(Application, BadSignature)
{
	// Starts as B_OK so that a constructor that never wrote the status would fail the check.
	status_t status = B_OK;
	BApplication app("not-an-application", &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(app.InitCheck(), B_BAD_VALUE);
}

// Scripting requests sent from another thread while the application runs.
class ScriptedApp : public BApplication {
public:
	ScriptedApp() : BApplication("application/x-vnd.test-scripting") {}
	void ReadyToRun() override
	{
		// The requests wait for their replies, which the application's loop has to produce, so
		// they come from a second thread; sent from this hook they would block the loop they wait
		// for. The quit request follows the last reply.
		fClient = std::thread([this] {
			task(BMessenger(this));
			PostMessage(B_QUIT_REQUESTED);
		});
	}
	// A std::thread destroyed while still joinable ends the process.
	~ScriptedApp() override { fClient.join(); }
	// To be set before Run(), as ReadyToRun() starts the thread that calls it.
	std::function<void(BMessenger)> task;

private:
	std::thread fClient;
};

BMessage ask(const BMessenger& target, uint32 command, std::vector<const char*> properties,
	int32 windowIndex = -1)
{
	BMessage request(command);
	for (const char* property : properties)
		request.AddSpecifier(property);
	// Specifiers are resolved from the last added back to the first, so the window goes on after
	// the property: {"Title"} with index 1 reads as "Title of Window 1". The default of -1
	// addresses the application itself.
	if (windowIndex >= 0)
		request.AddSpecifier("Window", windowIndex);
	BMessage reply;
	EXPECT_EQ(target.SendMessage(&request, &reply), B_OK);
	return reply;
}

TEST(ApplicationScripting, StandardPropertiesAndWindowForwarding)
{
	std::vector<std::string> journal;
	auto* app = new ScriptedApp;
	auto* first = new FakeWindow("first", true, &journal);
	auto* second = new FakeWindow("second", true, &journal);
	first->Run();
	second->Run();

	std::vector<BMessage> replies;
	// Filled on the client thread and read only after Run() returns; the quit request is posted
	// after the last push_back. The checks below go by position in this list.
	app->task = [&replies](BMessenger app) {
		replies.push_back(ask(app, B_GET_PROPERTY, {"Name"}));
		replies.push_back(ask(app, B_COUNT_PROPERTIES, {"Window"}));
		replies.push_back(ask(app, B_GET_PROPERTY, {"Title"}, 1));
		replies.push_back(ask(app, B_GET_PROPERTY, {"Title"}, 2));
		replies.push_back(ask(app, B_GET_PROPERTY, {"Nonsense"}));
		replies.push_back(ask(app, B_GET_PROPERTY, {"InternalName"}));
		replies.push_back(ask(app, B_GET_PROPERTY, {"Messenger"}));
		replies.push_back(ask(app, B_GET_SUPPORTED_SUITES, {}));
		replies.push_back(ask(app, B_SET_PROPERTY, {}));
	};
	app->Run();
	// Has to stop the test on a mismatch, as the checks below index up to replies[8].
	ASSERT_EQ(replies.size(), 9u);

	const char* s = nullptr;
	int32 i = -1;
	EXPECT_EQ(replies[0].what, uint32(B_REPLY));
	EXPECT_EQ(replies[0].FindString("result", &s), B_OK);
	EXPECT_STREQ(s, "app_application_test");
	EXPECT_EQ(replies[1].FindInt32("result", &i), B_OK);
	EXPECT_EQ(i, 2);
	EXPECT_EQ(replies[2].FindString("result", &s), B_OK);
	// Window indices count from 0, so 1 is the second window, answering with its own name; index 2
	// is past the end and gives B_BAD_INDEX below.
	EXPECT_STREQ(s, "second");
	EXPECT_EQ(replies[3].what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_EQ(replies[3].FindInt32("error", &i), B_OK);
	EXPECT_EQ(i, B_BAD_INDEX);
	EXPECT_EQ(replies[4].what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_EQ(replies[4].FindInt32("error", &i), B_OK);
	EXPECT_EQ(i, B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(replies[5].FindString("result", &s), B_OK);
	EXPECT_STREQ(s, "app_application_test");
	BMessenger messenger;
	EXPECT_EQ(replies[6].FindMessenger("result", &messenger), B_OK);
	EXPECT_EQ(messenger, BMessenger(app));
	EXPECT_EQ(replies[7].FindString("suites", 0, &s), B_OK);
	EXPECT_STREQ(s, "suite/vnd.Be-application");
	EXPECT_EQ(replies[7].FindString("suites", 1, &s), B_OK);
	EXPECT_STREQ(s, "suite/vnd.Be-handler");
	EXPECT_EQ(replies[8].what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	delete app;
	// The application's QuitRequested made the windows quit.
	EXPECT_EQ(be::app::application_count_windows(), 0);
}

} // namespace
