// Shows two windows wider than the display server makes any, then one of an
// ordinary size, and an alert in a window too large: prints each window's
// InitCheck() and the alert's answer. The failure is told once on standard
// error, the ordinary window is fine, and the alert nobody can see answers
// -1 at once instead of waiting.
#include <Alert.h>
#include <Window.h>

#include <stdio.h>
#include <string.h>

namespace {

status_t ShowAndCheck(BRect frame)
{
	BWindow* window = new BWindow(frame, "Too large", B_TITLED_WINDOW, 0);
	window->Show();
	status_t status = window->InitCheck();
	window->Lock();
	window->Quit();
	return status;
}

} // namespace

int main()
{
	status_t first = ShowAndCheck(BRect(0, 0, 39999, 99));
	status_t second = ShowAndCheck(BRect(10, 10, 40009, 109));
	status_t ordinary = ShowAndCheck(BRect(10, 10, 109, 109));
	BAlert* alert = new BAlert("Too large", "Nobody sees this.", "OK");
	alert->ResizeTo(39999, 99);
	int32 answer = alert->Go();
	printf("%s %s %s %d\n", strerror(first), strerror(second), strerror(ordinary), int(answer));
	return 0;
}
