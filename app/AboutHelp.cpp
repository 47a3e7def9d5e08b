// About and Help: both pages are opened by the system's handler of web
// addresses, launched with an argument vector.
#include "Nookwrangler.h"

#include <Alert.h>
#include <InterfaceDefs.h>
#include <Roster.h>

namespace {

// The maker's website; the build puts the same address at the end of the
// long version text in the resources.
const char* const kWebsite = NOOKWRANGLER_WEBSITE;
const char* const kHelpPage = "/redirect/help/nookwrangler.html";
const char* const kWebHandlerSignature = "application/x-vnd.Be.URL.http";

enum {
	kOpenWebsite = 0,
	kAwful = 1,
	kAwesome = 2
};

} // namespace

void Nookwrangler::AboutRequested()
{
	BString text;
	text << "This is Nookwrangler 1.2\n\n"
		<< "Brought to you by the folder wranglers of Quorvex."
		<< "\n\nWhat do you think?\n";
	BAlert* alert = new BAlert("About Nookwrangler", text.String(), "Open website", "Awful!",
		"Awesome!", B_WIDTH_FROM_WIDEST, B_OFFSET_SPACING, B_IDEA_ALERT);
	switch (alert->Go()) {
		case kOpenWebsite:
			OpenWebPage(BString(kWebsite).Append("/").String());
			break;
		case kAwful:
			beep();
			break;
		case kAwesome:
			break;
	}
}

void Nookwrangler::Help()
{
	OpenWebPage(BString(kWebsite).Append(kHelpPage).String());
}

void Nookwrangler::OpenWebPage(const char* url)
{
	BMessage message(B_ARGV_RECEIVED);
	message.AddString("argv", "app");
	message.AddString("argv", url);
	message.AddInt32("argc", 2);
	be_roster->Launch(kWebHandlerSignature, &message);
}
