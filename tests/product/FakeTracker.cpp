// A stand-in for the Tracker, registered under its signature, that answers
// the scripting requests the product sends as each test sets it up, and
// writes every request it gets to the journal FAKE_TRACKER_JOURNAL names,
// one line each: the what-code, then the specifiers in the order added,
// e.g. "PGET Path|Poses|Window[5]" or "PDEL Entry{<path>}|Poses|Window[1]".
//
// Set-up messages from the test (each answered with 'Fok '):
//   'Fset' replaces the windows by the "window" messages it holds, in
//          order from index 1, and sets "trash" ("move", "refuse", "hang")
//          and "paths" ("answer", "hang")
//   'Fopn' adds the "window" message it holds as the last window
//   'Fkil' has the next trash request kill the team "pid" with SIGKILL,
//          before carrying it out or "after" it
// A "window" message: "path" (none: a window that shows no folder),
// "icons" (how many icons it shows; absent: as many as the folder holds),
// "thread" (false: no window thread; the default is one, named "w>" and
// the folder's name), "close_after" (the window closes once it has
// answered that many path queries).
// A launch with a folder path as its argument opens a window on it, as
// the Tracker does.
#include <AppDefs.h>
#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>

#include <ctype.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void Journal(const std::string& line)
{
	const char* path = getenv("FAKE_TRACKER_JOURNAL");
	if (path == nullptr)
		return;
	std::string text = line + "\n";
	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
	if (fd >= 0) {
		ssize_t written = write(fd, text.data(), text.size());
		(void)written;
		close(fd);
	}
}

std::string Code(uint32 what)
{
	std::string code;
	for (int shift = 24; shift >= 0; shift -= 8)
		code += char((what >> shift) & 0xff);
	return code;
}

std::string Describe(BMessage* message)
{
	std::string line = Code(message->what) + " ";
	BMessage specifier;
	for (int32 i = 0; message->FindMessage("specifiers", i, &specifier) == B_OK; i++) {
		const char* property = "?";
		specifier.FindString("property", &property);
		if (i > 0)
			line += "|";
		line += property;
		int32 index;
		entry_ref ref;
		if (specifier.FindInt32("index", &index) == B_OK)
			line += "[" + std::to_string(index) + "]";
		else if (specifier.what == 'sref' && specifier.FindRef("refs", &ref) == B_OK)
			line += "{" + std::string(BPath(&ref).Path()) + "}";
	}
	return line;
}

int32 WindowThread(void*)
{
	for (;;)
		snooze(1000000);
	return 0;
}

// The freedesktop home trash: the info file first, then the rename.
status_t MoveToTrash(const entry_ref* ref)
{
	BPath path(ref);
	const char* data = getenv("XDG_DATA_HOME");
	if (path.InitCheck() != B_OK || data == nullptr)
		return B_ERROR;
	std::string trash = std::string(data) + "/Trash";
	mkdir(trash.c_str(), 0700);
	mkdir((trash + "/files").c_str(), 0700);
	mkdir((trash + "/info").c_str(), 0700);
	std::string escaped;
	for (const char* at = path.Path(); *at != '\0'; at++) {
		unsigned char c = *at;
		if (isalnum(c) || strchr("-._~/", c) != nullptr) {
			escaped += char(c);
		} else {
			char hex[4];
			snprintf(hex, sizeof(hex), "%%%02X", c);
			escaped += hex;
		}
	}
	for (int number = 1; number < 10000; number++) {
		std::string name = ref->name;
		if (number > 1)
			name += "." + std::to_string(number);
		std::string info = trash + "/info/" + name + ".trashinfo";
		int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0)
			continue;
		char date[32];
		time_t now = time(nullptr);
		strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", localtime(&now));
		std::string text = "[Trash Info]\nPath=" + escaped + "\nDeletionDate=" + date + "\n";
		ssize_t written = write(fd, text.data(), text.size());
		close(fd);
		if (written != ssize_t(text.size())
			|| renameat2(AT_FDCWD, path.Path(), AT_FDCWD, (trash + "/files/" + name).c_str(),
				RENAME_NOREPLACE) != 0) {
			unlink(info.c_str());
			return B_ERROR;
		}
		return B_OK;
	}
	return B_ERROR;
}

struct FakeWindow {
	bool shows_folder = false;
	entry_ref folder;
	std::string path;
	int32 icons = -1;
	int32 close_after = -1;
	int32 answered = 0;
	thread_id thread = -1;

	~FakeWindow()
	{
		if (thread >= 0) {
			kill_thread(thread);
			status_t ignored;
			wait_for_thread(thread, &ignored);
		}
	}
};

class FakeTracker : public BApplication {
public:
	FakeTracker() : BApplication("application/x-vnd.Be-TRAK") {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		for (int32 i = 1; i < argc; i++) {
			Journal(std::string("ARGV ") + argv[i]);
			BMessage window;
			window.AddString("path", argv[i]);
			Open(&window);
		}
	}

	// `Tracker <folder>` hands its folders over as refs.
	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			BPath path(&ref);
			Journal(std::string("REFS ") + path.Path());
			BMessage window;
			window.AddString("path", path.Path());
			Open(&window);
		}
	}

	// Every scripting request is taken here whole; its specifiers are
	// read in MessageReceived.
	BHandler* ResolveSpecifier(BMessage*, int32, BMessage*, int32, const char*) override
	{
		return this;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'Fset':
				fWindows.clear();
				fTrash = StringOf(message, "trash", "move");
				fPaths = StringOf(message, "paths", "answer");
				AddWindows(message);
				Acknowledge(message);
				return;
			case 'Fopn':
				AddWindows(message);
				Acknowledge(message);
				return;
			case 'Fkil':
				message->FindInt32("pid", &fKillOnTrash);
				message->FindBool("after", &fKillAfterTrashing);
				Acknowledge(message);
				return;
			default:
				break;
		}
		if (!message->HasSpecifiers()) {
			BApplication::MessageReceived(message);
			return;
		}
		Journal(Describe(message));
		BMessage reply(B_REPLY);
		switch (message->what) {
			case B_GET_PROPERTY:
				if (fPaths == "hang") {
					fHeld.emplace_back(DetachCurrentMessage());
					return;
				}
				AnswerPath(message, &reply);
				break;
			case B_COUNT_PROPERTIES:
				AnswerCount(message, &reply);
				break;
			case B_DELETE_PROPERTY:
				if (fTrash == "hang") {
					fHeld.emplace_back(DetachCurrentMessage());
					return;
				}
				if (fKillOnTrash > 0 && !fKillAfterTrashing)
					kill(fKillOnTrash, SIGKILL);
				AnswerTrash(message, &reply);
				if (fKillOnTrash > 0 && fKillAfterTrashing)
					kill(fKillOnTrash, SIGKILL);
				break;
			case 'Tcla':
				reply.AddInt32("error", WindowAt(message) != nullptr ? B_OK : B_BAD_INDEX);
				break;
			default:
				reply.what = B_MESSAGE_NOT_UNDERSTOOD;
				reply.AddInt32("error", B_BAD_SCRIPT_SYNTAX);
				break;
		}
		message->SendReply(&reply);
	}

private:
	static std::string StringOf(BMessage* message, const char* name, const char* fallback)
	{
		const char* value = nullptr;
		return message->FindString(name, &value) == B_OK ? value : fallback;
	}

	static void Acknowledge(BMessage* message)
	{
		BMessage reply('Fok ');
		message->SendReply(&reply);
	}

	void AddWindows(BMessage* message)
	{
		BMessage window;
		for (int32 i = 0; message->FindMessage("window", i, &window) == B_OK; i++)
			Open(&window);
	}

	void Open(BMessage* spec)
	{
		auto window = std::make_unique<FakeWindow>();
		const char* path = nullptr;
		if (spec->FindString("path", &path) == B_OK
			&& get_ref_for_path(path, &window->folder) == B_OK) {
			window->shows_folder = true;
			window->path = path;
		}
		spec->FindInt32("icons", &window->icons);
		spec->FindInt32("close_after", &window->close_after);
		bool thread = true;
		spec->FindBool("thread", &thread);
		if (thread && window->shows_folder) {
			std::string name = "w>" + std::string(window->folder.name);
			window->thread = spawn_thread(WindowThread, name.c_str(), B_NORMAL_PRIORITY, nullptr);
			resume_thread(window->thread);
		}
		fWindows.push_back(std::move(window));
	}

	// The window that the request's outermost specifier names.
	FakeWindow* WindowAt(BMessage* message, int32* at = nullptr)
	{
		BMessage specifier;
		int32 index = -1;
		for (int32 i = 0; message->FindMessage("specifiers", i, &specifier) == B_OK; i++)
			specifier.FindInt32("index", &index);
		if (at != nullptr)
			*at = index;
		if (index < 1 || index > int32(fWindows.size()))
			return nullptr;
		return fWindows[index - 1].get();
	}

	void AnswerPath(BMessage* message, BMessage* reply)
	{
		int32 at;
		FakeWindow* window = WindowAt(message, &at);
		if (window == nullptr) {
			reply->what = B_MESSAGE_NOT_UNDERSTOOD;
			reply->AddInt32("error", B_BAD_INDEX);
			return;
		}
		if (!window->shows_folder) {
			reply->AddInt32("error", B_BAD_SCRIPT_SYNTAX);
			return;
		}
		reply->AddInt32("error", B_OK);
		reply->AddRef("result", &window->folder);
		if (++window->answered == window->close_after)
			fWindows.erase(fWindows.begin() + (at - 1));
	}

	void AnswerCount(BMessage* message, BMessage* reply)
	{
		FakeWindow* window = WindowAt(message);
		if (window == nullptr || !window->shows_folder) {
			reply->AddInt32("error", B_BAD_INDEX);
			return;
		}
		int32 icons = window->icons;
		if (icons < 0)
			icons = BDirectory(&window->folder).CountEntries();
		reply->AddInt32("error", B_OK);
		reply->AddInt32("result", icons);
	}

	// A trashed folder's windows close, as the Tracker's do.
	void AnswerTrash(BMessage* message, BMessage* reply)
	{
		BMessage specifier;
		entry_ref ref;
		status_t status = B_BAD_SCRIPT_SYNTAX;
		if (message->FindMessage("specifiers", 0, &specifier) == B_OK
			&& specifier.FindRef("refs", &ref) == B_OK) {
			status = fTrash == "refuse" ? B_NOT_ALLOWED : MoveToTrash(&ref);
		}
		if (status == B_OK) {
			for (size_t i = fWindows.size(); i-- > 0;) {
				if (fWindows[i]->shows_folder && fWindows[i]->folder == ref)
					fWindows.erase(fWindows.begin() + i);
			}
		}
		reply->AddInt32("error", status);
	}

	std::vector<std::unique_ptr<FakeWindow>> fWindows;
	std::vector<std::unique_ptr<BMessage>> fHeld;
	std::string fTrash = "move";
	std::string fPaths = "answer";
	int32 fKillOnTrash = -1;
	bool fKillAfterTrashing = false;
};

} // namespace

int main()
{
	FakeTracker tracker;
	tracker.Run();
	return 0;
}
