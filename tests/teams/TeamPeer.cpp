// An application for the tests between teams. It writes what happens to it
// to the journal file named by TEAMS_JOURNAL, one line each, "<pid> <event>",
// and answers a few requests:
//   'ping'  replies 'pong' with its team, what the message said of its
//           source, the "text" it got, and a messenger to its handler "2"
//   'hold'  keeps the message unanswered until 'rels' answers every held one
//   'drop'  is deleted unanswered
//   'ref?'  replies with the path of the "refs" it got
//   'fwd '  asks the application "to" for a 'ping' and replies with its team
//   'wnam'  starts a thread named "w>Some Long Folder Name 1234"
//   'busy'  keeps the application's thread busy for "ms" milliseconds;
//           its window "panel" (a looper the application counts as a
//           window) still answers scripting meanwhile
//   'stal'  keeps the application's thread busy until the file "until"
//           exists (20 s at most); journals "stalled <until>"
//   B_GET_PROPERTY "Value" of "Item" i: "item <i>"
#include <Application.h>
#include <Entry.h>
#include <Handler.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Looper.h>
#include <Path.h>

#include "app/AppPrivate.h"

#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

void journal(const char* format, ...)
{
	char text[1024];
	va_list args;
	va_start(args, format);
	vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	const char* path = getenv("TEAMS_JOURNAL");
	if (path == nullptr)
		return;
	std::string line = std::to_string(getpid()) + " " + text + "\n";
	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
	if (fd >= 0) {
		ssize_t written = write(fd, line.data(), line.size());
		(void)written;
		close(fd);
	}
}

int32 sleeper(void*)
{
	for (;;)
		snooze(1000000);
	return 0;
}

class Item : public BHandler {
public:
	explicit Item(int32 index) : BHandler(std::to_string(index).c_str()), fIndex(index) {}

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

class Peer : public BApplication {
public:
	Peer() : BApplication(PEER_SIGNATURE) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string line = "argv";
		for (int32 i = 1; i < argc; i++)
			line += std::string(" ") + argv[i];
		const char* cwd = "";
		CurrentMessage()->FindString("cwd", &cwd);
		journal("%s (cwd %s)", line.c_str(), cwd);
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			journal("refs %s", BPath(&ref).Path());
	}

	void ReadyToRun() override
	{
		for (int32 i = 0; i < 4; i++) {
			fItems.push_back(new Item(i));
			AddHandler(fItems.back());
		}
		fPanel = new BLooper("panel");
		fPanel->Run();
		be::app::application_add_window(fPanel);
		journal("ready");
	}

	BHandler* ResolveSpecifier(BMessage* message, int32 index, BMessage* specifier, int32 what,
		const char* property) override
	{
		int32 item;
		if (strcmp(property, "Item") == 0 && what == B_INDEX_SPECIFIER
			&& specifier->FindInt32("index", &item) == B_OK && item >= 0
			&& item < int32(fItems.size())) {
			message->PopSpecifier();
			return fItems[item];
		}
		return BApplication::ResolveSpecifier(message, index, specifier, what, property);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'ping':
				Pong(message);
				break;
			case 'hold':
				journal("held");
				fHeld.push_back(DetachCurrentMessage());
				break;
			case 'rels':
				for (BMessage* held : fHeld) {
					Pong(held);
					delete held;
				}
				fHeld.clear();
				break;
			case 'drop':
				journal("dropped");
				break;
			case 'busy': {
				int32 ms = 0;
				message->FindInt32("ms", &ms);
				journal("busy");
				snooze(bigtime_t(ms) * 1000);
				break;
			}
			case 'stal': {
				const char* until = "";
				message->FindString("until", &until);
				journal("stalled %s", until);
				for (int i = 0; i < 2000 && access(until, F_OK) != 0; i++)
					snooze(10000);
				break;
			}
			case 'ref?': {
				entry_ref ref;
				BMessage reply('path');
				if (message->FindRef("refs", &ref) == B_OK)
					reply.AddString("path", BPath(&ref).Path());
				message->SendReply(&reply);
				break;
			}
			case 'fwd ':
				Forward(message);
				break;
			case 'wnam': {
				thread_id thread = spawn_thread(sleeper, "w>Some Long Folder Name 1234",
					B_NORMAL_PRIORITY, nullptr);
				resume_thread(thread);
				BMessage reply('thrd');
				reply.AddInt32("thread", thread);
				message->SendReply(&reply);
				break;
			}
			default: {
				const char* text = "";
				message->FindString("text", &text);
				char code[5] = {};
				for (int i = 0; i < 4; i++)
					code[i] = char(message->what >> (24 - 8 * i));
				journal("msg %s %s", code, text);
				BApplication::MessageReceived(message);
				break;
			}
		}
	}

private:
	BLooper* fPanel = nullptr;

	void Pong(BMessage* message)
	{
		BMessage reply('pong');
		reply.AddInt32("team", getpid());
		reply.AddBool("waiting", message->IsSourceWaiting());
		reply.AddBool("remote", message->IsSourceRemote());
		reply.AddInt32("return team", message->ReturnAddress().Team());
		const char* text = "";
		message->FindString("text", &text);
		reply.AddString("text", text);
		if (fItems.size() > 2)
			reply.AddMessenger("item", BMessenger(fItems[2]));
		message->SendReply(&reply);
	}

	void Forward(BMessage* message)
	{
		const char* to = "";
		message->FindString("to", &to);
		BMessenger other(to);
		BMessage ping('ping'), answer;
		status_t status = other.SendMessage(&ping, &answer, 2000000, 2000000);
		BMessage reply('fwdd');
		reply.AddInt32("status", status);
		int32 team = -1;
		answer.FindInt32("team", &team);
		reply.AddInt32("team", team);
		message->SendReply(&reply);
	}

	std::vector<Item*> fItems;
	std::vector<BMessage*> fHeld;
};

} // namespace

int main()
{
	Peer* peer = new Peer;
	peer->Run();
	journal("quit");
	delete peer;
	return 0;
}
