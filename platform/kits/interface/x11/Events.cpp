// Translation of X events into the driver table's events.
#include "interface/x11/X11Connection.h"

#include "interface/x11/Keymap.h"
#include "interface/x11/X11Window.h"

#include <InterfaceDefs.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace be::interface::x11 {

namespace {

// As BeOS's default double-click speed, and a few pixels of play.
constexpr Time kClickInterval = 500;
// Tested on each axis separately and inclusive, so 4 pixels off in both x and y still counts.
constexpr int kClickDistance = 4;

// X numbers the buttons left, middle, right, hence the tertiary button for Button2 and the
// secondary for Button3. Other buttons give 0, which changes nothing when _TranslateButton() adds
// or clears it.
uint32 ButtonMask(unsigned int button)
{
	switch (button) {
		case Button1: return B_PRIMARY_MOUSE_BUTTON;
		case Button2: return B_TERTIARY_MOUSE_BUTTON;
		case Button3: return B_SECONDARY_MOUSE_BUTTON;
		default: return 0;
	}
}

// In an event, X's `state` tells what was held just before it, so a button's own press or release
// is not in it yet.
uint32 HeldButtons(unsigned int state)
{
	return ((state & Button1Mask) ? B_PRIMARY_MOUSE_BUTTON : 0)
		| ((state & Button2Mask) ? B_TERTIARY_MOUSE_BUTTON : 0)
		| ((state & Button3Mask) ? B_SECONDARY_MOUSE_BUTTON : 0);
}

bool IsWheel(unsigned int button)
{
	return button >= Button4 && button <= 7;
}

// Expects a button that IsWheel() accepted: the default case stands for 7.
BPoint WheelDelta(unsigned int button)
{
	switch (button) {
		case Button4: return BPoint(0, -1);
		case Button5: return BPoint(0, 1);
		case 6: return BPoint(-1, 0);
		default: return BPoint(1, 0);
	}
}

} // namespace

// Each click is measured against the one before it, not the first of the run. Clicks in one spot
// at 1000, 1400 and 1800 ms count 1, 2, 3; a fourth at 2301 comes 501 ms later and starts again at
// 1.
int32 ClickCounter::Count(unsigned int button, Time time, int x, int y)
{
	bool continues = button == fButton && fClicks > 0 && time - fTime <= kClickInterval
		&& abs(x - fX) <= kClickDistance && abs(y - fY) <= kClickDistance;
	fClicks = continues ? fClicks + 1 : 1;
	fButton = button;
	fTime = time;
	fX = x;
	fY = y;
	return fClicks;
}

bool X11Connection::_TranslateButton(XButtonEvent& button, be_display_event& event)
{
	event.where = BPoint(button.x, button.y);
	event.screen_where = BPoint(button.x_root, button.y_root);
	event.modifiers = TranslateModifiers(button.state);
	// X stamps events in milliseconds; widening before multiplying keeps the microseconds from
	// overflowing a 32-bit Time.
	event.when = bigtime_t(button.time) * 1000;
	if (IsWheel(button.button)) {
		// A wheel step arrives as a press and a release; passing both on would scroll twice.
		if (button.type != ButtonPress)
			return false;
		event.type = BE_DISPLAY_MOUSE_WHEEL;
		event.wheel_delta = WheelDelta(button.button);
		return true;
	}
	uint32 mask = ButtonMask(button.button);
	if (button.type == ButtonPress) {
		event.type = BE_DISPLAY_MOUSE_DOWN;
		event.buttons = HeldButtons(button.state) | mask;
		event.clicks = fClicks.Count(button.button, button.time, button.x_root, button.y_root);
	} else {
		event.type = BE_DISPLAY_MOUSE_UP;
		event.buttons = HeldButtons(button.state) & ~mask;
	}
	return true;
}

// With detectable auto-repeat on, a held key sends presses alone; the count
// since its release tells a repeat from a press.
bool X11Connection::_TranslateKey(XKeyEvent& key, be_display_event& event)
{
	// The mask keeps the index inside the 256 counters. The count is updated before the return for
	// keys without bytes, so those are tracked too. A held key reports repeat 0, 1, 2 until its
	// release sets the count to 0.
	int32& presses = fKeyPresses[key.keycode & 0xff];
	if (key.type == KeyPress) {
		event.repeat = presses;
		presses++;
	} else {
		presses = 0;
	}
	TranslatedKey translated = TranslateKey(key);
	if (translated.bytes.empty())
		return false;
	event.type = key.type == KeyPress ? BE_DISPLAY_KEY_DOWN : BE_DISPLAY_KEY_UP;
	// Stops one byte short of the array: NextEvent() zeroed the event, so the last byte stays the
	// terminating NUL.
	strncpy(event.bytes, translated.bytes.c_str(), sizeof(event.bytes) - 1);
	event.raw_key = translated.rawKey;
	event.modifiers = TranslateModifiers(key.state);
	event.where = BPoint(key.x, key.y);
	event.screen_where = BPoint(key.x_root, key.y_root);
	event.when = bigtime_t(key.time) * 1000;
	return true;
}

void X11Connection::TakeHeldKeys()
{
	char keys[32];
	XQueryKeymap(fDisplay, keys);
	// The server's key map has one bit per key code: code 38 is bit 6 of byte 4. A held key keeps
	// its count but gets at least 1, so its next press reports a repeat.
	for (int code = 0; code < 256; code++) {
		bool held = keys[code / 8] & (1 << (code % 8));
		fKeyPresses[code] = held ? std::max(fKeyPresses[code], 1) : 0;
	}
}

status_t QueryPointerOn(Display* display, BPoint* screenWhere, uint32* buttons)
{
	Window root, child;
	int rootX, rootY, x, y;
	unsigned int state;
	// XQueryPointer fails when the pointer is on another screen of the display; the outputs are
	// then left untouched.
	if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
			&x, &y, &state))
		return B_ERROR;
	*screenWhere = BPoint(rootX, rootY);
	*buttons = HeldButtons(state);
	return B_OK;
}

status_t X11Connection::QueryPointer(BPoint* screenWhere, uint32* buttons)
{
	return QueryPointerOn(fDisplay, screenWhere, buttons);
}

bool X11Connection::_Translate(XEvent& xevent, be_display_event& event)
{
	// Handled before the window lookup, as this event belongs to no window.
	if (xevent.type == MappingNotify) {
		// The keyboard changed; later key lookups must see the new layout.
		XRefreshKeyboardMapping(&xevent.xmapping);
		return false;
	}
	// Events for windows not registered, or already unregistered, are dropped here.
	X11Window* window = Find(xevent.xany.window);
	if (window == nullptr)
		return false;
	event.window = window->Id();
	switch (xevent.type) {
		case Expose: {
			const XExposeEvent& expose = xevent.xexpose;
			event.type = BE_DISPLAY_EXPOSE;
			// BRect's edges are inclusive: x 10 and width 5 give left 10, right 14.
			event.rect = BRect(expose.x, expose.y, expose.x + expose.width - 1,
				expose.y + expose.height - 1);
			// The server has painted the area from the window's mirror.
			return true;
		}
		case ButtonPress:
		case ButtonRelease:
			return _TranslateButton(xevent.xbutton, event);
		case MotionNotify: {
			const XMotionEvent& motion = xevent.xmotion;
			event.type = BE_DISPLAY_MOUSE_MOVED;
			event.where = BPoint(motion.x, motion.y);
			event.screen_where = BPoint(motion.x_root, motion.y_root);
			event.buttons = HeldButtons(motion.state);
			event.modifiers = TranslateModifiers(motion.state);
			event.when = bigtime_t(motion.time) * 1000;
			return true;
		}
		case EnterNotify:
		case LeaveNotify: {
			const XCrossingEvent& crossing = xevent.xcrossing;
			// Grabs starting or ending send crossings too, though the pointer has not moved; those
			// are dropped.
			if (crossing.mode != NotifyNormal)
				return false;
			event.type = xevent.type == EnterNotify ? BE_DISPLAY_MOUSE_ENTERED
				: BE_DISPLAY_MOUSE_EXITED;
			event.where = BPoint(crossing.x, crossing.y);
			event.screen_where = BPoint(crossing.x_root, crossing.y_root);
			event.buttons = HeldButtons(crossing.state);
			event.when = bigtime_t(crossing.time) * 1000;
			return true;
		}
		case KeyPress:
		case KeyRelease:
			return _TranslateKey(xevent.xkey, event);
		case ReparentNotify:
			window->Reparented(xevent.xreparent.parent);
			return false;
		case ConfigureNotify:
			event.type = BE_DISPLAY_FRAME_CHANGED;
			// The window decides whether its frame is news and fills in the rectangle; the type
			// set above counts only if it returns true.
			return window->FrameReported(xevent.xconfigure, &event.rect);
		case FocusIn:
		case FocusOut:
			// Done before the filter below, since keys may have changed unseen during a grab even
			// when the focus event itself is not passed on.
			if (xevent.type == FocusIn)
				TakeHeldKeys();
			// Grabs take the focus only for a while, and NotifyPointer events merely follow the
			// pointer's position, so neither is an activation.
			if (xevent.xfocus.detail == NotifyPointer || xevent.xfocus.mode == NotifyGrab
				|| xevent.xfocus.mode == NotifyUngrab)
				return false;
			event.type = xevent.type == FocusIn ? BE_DISPLAY_ACTIVATED
				: BE_DISPLAY_DEACTIVATED;
			return true;
		case ClientMessage:
			// The window manager only asks here; the window stays open until the program acts on
			// the event.
			if (xevent.xclient.message_type != fAtoms.WM_PROTOCOLS
				|| Atom(xevent.xclient.data.l[0]) != fAtoms.WM_DELETE_WINDOW)
				return false;
			event.type = BE_DISPLAY_CLOSE_REQUESTED;
			return true;
		default:
			return false;
	}
}

} // namespace be::interface::x11
