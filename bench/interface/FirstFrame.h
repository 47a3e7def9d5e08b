// Timing "exec a program -> its window is on screen, drawn": the program is
// started, and the clock stops when a top-level window with the given
// title shows the given colour at the given point.
#ifndef BENCH_INTERFACE_FIRST_FRAME_H
#define BENCH_INTERFACE_FIRST_FRAME_H

#include <stdint.h>

#include <chrono>
#include <functional>

#include <string>
#include <vector>

namespace bench {

struct FirstFrameProbe {
	std::vector<std::string> argv;   // the program and its arguments
	std::string title;               // _NET_WM_NAME of its window
	int x = 0;                       // a point in the window...
	int y = 0;
	uint32_t color = 0;              // ...and its colour when drawn, 0xRRGGBB
};

// Milliseconds from the exec to the drawn window; negative when the window
// did not appear within `timeoutMs`. The program is killed afterwards.
// With peakKilobytes, also the program's peak memory (VmHWM) once drawn,
// -1 if it never was; with drawnAt, when it was seen drawn (steady_clock
// is CLOCK_MONOTONIC, for marks the program took itself).
double TimeToFirstFrame(const FirstFrameProbe& probe, int timeoutMs = 10000,
	long* peakKilobytes = nullptr, std::chrono::steady_clock::time_point* drawnAt = nullptr);

// Milliseconds from ask() (which has a window of this process or another
// made) until it shows the probe's colour (the probe's argv is not used);
// negative when it did not within `timeoutMs`.
double TimeToDrawn(const FirstFrameProbe& probe, const std::function<void()>& ask,
	int timeoutMs = 10000);

// The reference windows, baseline_window and cairo_window: the red
// rectangle they fill, in the window titled `title`.
FirstFrameProbe RedRectangleProbe(const std::string& program, const std::string& title);

// The median of `runs` timings, leaving out the failures; negative if all
// failed.
double MedianTimeToFirstFrame(const FirstFrameProbe& probe, int runs);

// The floor of every first-frame target: the bare Xlib + cairo + FreeType
// window (cairo_window), what the display stack costs before any kit code
// runs.
FirstFrameProbe FloorProbe(const std::string& cairoWindow);

// Prints a figure beside the floor, and its target line: the ratio to the
// floor against the target, "ok" or "MISSED". False when missed (or when
// either window never appeared).
bool ReportAgainstFloor(const char* what, double measuredMs, double floorMs, double target);

} // namespace bench

#endif
