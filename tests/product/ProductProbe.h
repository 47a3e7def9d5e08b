// A Nookwrangler made in the test's own process, its members opened up,
// in a settings folder of its own, and the alerts it shows answered by a
// second thread.
#ifndef PRODUCT_PROBE_H
#define PRODUCT_PROBE_H

#include "Nookwrangler.h"

#include <functional>
#include <string>
#include <vector>

class ProductProbe : public Nookwrangler {
public:
	using Nookwrangler::do_clean_up;
	using Nookwrangler::do_clobber;
	using Nookwrangler::do_keep_position;
	using Nookwrangler::do_move;
	using Nookwrangler::do_open;
	using Nookwrangler::show_settings;
	using Nookwrangler::templates_dir;
	using Nookwrangler::window;
	using Nookwrangler::winloc;
};

// Starts the program's private X server once; false (with the reason)
// when there is none.
bool StartDisplay(std::string* error);

// Points the user settings folder at a new scratch folder and returns it.
std::string UseNewSettingsFolder(const std::string& tag);

// The product's folder in the current settings folder, with a Templates
// folder that holds one template, so that start-up asks nothing.
std::string PrepareProductFolder();

std::string SettingsFilePath();

std::string ReadFile(const std::string& path);

// An alert as it was on screen.
struct SeenAlert {
	std::string title;
	std::string text;
	std::vector<std::string> buttons;
};

// Runs work() on this thread; every alert that this team shows meanwhile
// is read and answered by a click on a button: press[i] for the i-th
// alert, the rightmost button for alerts beyond the list. Returns the
// alerts in the order they came.
std::vector<SeenAlert> AnswerAlerts(const std::function<void()>& work,
	const std::vector<int>& press = {});

#endif // PRODUCT_PROBE_H
