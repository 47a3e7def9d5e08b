// Failures: a debug line for every failed step, and one fixed alert for
// those the user must hear of.
#include "Nookwrangler.h"

#include <Alert.h>

#include <string.h>

void Nookwrangler::ErrorMessage(const char* step, status_t status) const
{
	_debugPrintf("%s: %s\n", step, strerror(status));
}

void Nookwrangler::SeriousError()
{
	BAlert* alert = new BAlert("Nookwrangler Error",
		"Nookwrangler bumped into some unforseen\ncircumstances that it's not fit to handle."
		"\n\nFire and brimstone will fall from the sky,\nand then, Nookwrangler will die.\n\n",
		"Goddammit!", NULL, NULL, B_WIDTH_AS_USUAL, B_STOP_ALERT);
	alert->Go();
}

// A failure that leaves the user's folders other than asked: one alert
// that says where things are now.
void Nookwrangler::FailureAlert(const BString& text)
{
	BAlert* alert = new BAlert("Nookwrangler Error", text.String(), "I see", NULL, NULL,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
}
