/*
 * Shows a menu in a borderless window of its own and runs posted functions on that window's
 * thread. A task travels as a heap pointer inside a message: Post allocates it, and
 * MessageReceived takes it over and frees it after the call. Both closing methods take the menu
 * out before quitting, because a window deletes the views it still holds.
 */
#include "interface/MenuWindow.h"

#include <Menu.h>
#include <Message.h>

#include "interface/WindowPrivate.h"

#include <memory>

namespace be::interface {

namespace {

constexpr uint32 kRunTask = '_mtk';

} // namespace

MenuWindow::MenuWindow(BRect frame, BMenu* menu)
	:
	BWindow(frame, menu->Name() != nullptr ? menu->Name() : "menu", B_NO_BORDER_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
			| B_NOT_RESIZABLE | B_AVOID_FOCUS | B_WILL_ACCEPT_FIRST_CLICK),
	fMenu(menu)
{
	window_set_kind(this, WindowSpec::kPopUp);
	menu->MoveTo(0, 0);
	menu->ResizeTo(frame.Width(), frame.Height());
	AddChild(menu);
}

void MenuWindow::Post(std::function<void()> task)
{
	BMessage message(kRunTask);
	message.AddPointer("task", new std::function<void()>(std::move(task)));
	// When posting fails, no message will deliver the task, so the pointer is read back and
	// deleted here.
	if (PostMessage(&message) != B_OK) {
		void* pointer = nullptr;
		message.FindPointer("task", &pointer);
		delete static_cast<std::function<void()>*>(pointer);
	}
}

void MenuWindow::MessageReceived(BMessage* message)
{
	if (message->what != kRunTask) {
		BWindow::MessageReceived(message);
		return;
	}
	void* pointer = nullptr;
	if (message->FindPointer("task", &pointer) != B_OK)
		return;
	std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(pointer));
	(*task)();
}

void MenuWindow::Close()
{
	// Quit needs the window locked. If the lock can't be had, the menu is left where it is.
	if (!Lock())
		return;
	RemoveChild(fMenu);
	Quit();
}

void MenuWindow::CloseFromInside()
{
	RemoveChild(fMenu);
	Quit();
}

} // namespace be::interface
