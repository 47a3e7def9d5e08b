/*
 * Both overloads end in one BAlert, which deletes itself once closed, so nothing here frees it.
 */
#include "Alerts.h"

#include <Alert.h>

namespace tracker {

void show_alert(const char* text)
{
	BAlert* alert = new BAlert("Tracker", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_WARNING_ALERT);
	alert->Go(nullptr);
}

void show_alert(const std::string& text)
{
	show_alert(text.c_str());
}

} // namespace tracker
