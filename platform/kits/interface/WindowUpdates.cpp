// A window's updates: invalidated rectangles collected until the window's
// thread draws them, the painter set up per view, and flushing.
#include <View.h>
#include <Window.h>

#include "interface/ViewState.h"
#include "interface/WindowState.h"

#include <math.h>

using namespace be::interface;

namespace {

// Invalidated rectangles are collected in the dirty list until one kUpdateMessage, or
// UpdateIfNeeded, has the view tree drawn for each of them; the painted area is then flushed in
// one go. The painter stays set up for one view at a time, and paintingView tells whether a pushed
// state is waiting to be popped. Rectangles include their edges, so two that are side by side, one
// ending at 9 and the next starting at 10, count as touching and are merged.
bool touches(BRect a, BRect b)
{
	return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1
		&& b.top <= a.bottom + 1;
}

// Whole pixels: a rectangle that covers every pixel rect touches.
BRect pixel_rect(BRect rect)
{
	return BRect(floorf(rect.left), floorf(rect.top), ceilf(rect.right), ceilf(rect.bottom));
}

void end_painting(WindowState& state)
{
	if (state.paintingView != nullptr && state.display)
		state.display->GetPainter().PopState();
	state.paintingView = nullptr;
}

void flush_unflushed(WindowState& state)
{
	if (!state.unflushed.IsValid() || !state.display)
		return;
	state.display->Flush(state.unflushed);
	state.unflushed = BRect();
}

void draw_dirty(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	// Cleared even when drawing is disabled, so that EnableUpdates can post a new message for what
	// is still dirty.
	state.updatePosted = false;
	if (state.updatesDisabled > 0 || !state.display)
		return;
	std::vector<BRect> dirty;
	// Views may invalidate while they draw; the swap sends that to a fresh list and a later
	// update, not into the vector being walked.
	dirty.swap(state.dirty);
	for (BRect rect : dirty) {
		// A set-up left from earlier drawing lacks this rectangle's clip, so it ends first; the
		// one made during the update ends afterwards for the same reason.
		end_painting(state);
		state.updating = true;
		state.updateRect = rect & window->Bounds();
		ViewAccess::DrawTree(state.topView, state.updateRect);
		state.updating = false;
		end_painting(state);
		state.unflushed = state.unflushed.IsValid() ? state.unflushed | state.updateRect
			: state.updateRect;
	}
	flush_unflushed(state);
	window_touched_display(window);
}

} // namespace

namespace be::interface {

Painter* window_painter_for(BWindow* window, BView* view)
{
	WindowState& state = WindowAccess::State(window);
	if (!state.display)
		return nullptr;
	Painter& painter = state.display->GetPainter();
	// Drawing calls in a row for the same view share one set-up.
	if (state.paintingView == view)
		return &painter;
	end_painting(state);
	BRect clip = ViewAccess::VisibleRect(view);
	if (state.updating)
		clip = clip & state.updateRect;
	painter.PushState();
	painter.ClipToRect(clip);
	painter.SetOrigin(ViewAccess::WindowOrigin(view));
	state.paintingView = view;
	return &painter;
}

void window_painted(BWindow* window, BRect rect)
{
	WindowState& state = WindowAccess::State(window);
	rect = pixel_rect(rect) & window->Bounds();
	if (rect.IsValid())
		state.unflushed = state.unflushed.IsValid() ? state.unflushed | rect : rect;
}

void window_invalidate(BWindow* window, BRect rect)
{
	WindowState& state = WindowAccess::State(window);
	// Geometry may have changed: the next drawing sets the painter up anew.
	end_painting(state);
	rect = pixel_rect(rect) & window->Bounds();
	if (!rect.IsValid())
		return;
	// A grown rectangle can touch others it missed before, so the search restarts after each
	// merge. With (0,0,9,9) and (30,0,39,9) in the list, adding (10,0,29,9) gives (0,0,29,9) and
	// then (0,0,39,9).
	for (bool merged = true; merged;) {
		merged = false;
		for (auto other = state.dirty.begin(); other != state.dirty.end(); ++other) {
			if (touches(*other, rect)) {
				rect = rect | *other;
				state.dirty.erase(other);
				merged = true;
				break;
			}
		}
	}
	state.dirty.push_back(rect);
	// One message serves all invalidations until it is handled.
	if (!state.updatePosted && state.updatesDisabled == 0) {
		state.updatePosted = true;
		be::app::looper_enqueue(window, new BMessage(kUpdateMessage), -1);
	}
}

void window_draw_updates(BWindow* window)
{
	draw_dirty(window);
}

void window_finish_painting(BWindow* window)
{
	WindowState& state = WindowAccess::State(window);
	end_painting(state);
	flush_unflushed(state);
}

} // namespace be::interface

void BWindow::UpdateIfNeeded()
{
	if (find_thread(NULL) != Thread() && !IsLocked())
		return;
	// Pending events come first, as a resize among them adds to what must be drawn.
	window_pump_events(this);
	if (!fWindowState->dirty.empty())
		draw_dirty(this);
}

bool BWindow::NeedsUpdate() const
{
	return !fWindowState->dirty.empty();
}

void BWindow::DisableUpdates()
{
	fWindowState->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
	WindowState& state = *fWindowState;
	// Calls nest: two DisableUpdates need two EnableUpdates, and one too many is ignored.
	if (state.updatesDisabled == 0 || --state.updatesDisabled > 0 || state.dirty.empty())
		return;
	if (!state.updatePosted) {
		state.updatePosted = true;
		be::app::looper_enqueue(this, new BMessage(kUpdateMessage), -1);
	}
}

void BWindow::BeginViewTransaction()
{
	DisableUpdates();
}

void BWindow::EndViewTransaction()
{
	EnableUpdates();
}

void BWindow::Flush() const
{
	BWindow* self = const_cast<BWindow*>(this);
	// The window's own painting has to reach the connection before the connection is flushed.
	window_finish_painting(self);
	if (fWindowState->connection) {
		fWindowState->connection->Flush();
		window_touched_display(self);
	}
}

void BWindow::Sync() const
{
	BWindow* self = const_cast<BWindow*>(this);
	window_finish_painting(self);
	if (fWindowState->connection) {
		fWindowState->connection->Sync();
		window_touched_display(self);
	}
}
