// The Tracker's word to the user when a command cannot be done.
#ifndef TRACKER_ALERTS_H
#define TRACKER_ALERTS_H

#include <string>

namespace tracker {

// A warning with one "OK" button; returns at once (the alert runs by itself).
void show_alert(const char* text);
void show_alert(const std::string& text);

} // namespace tracker

#endif
