// Translation of X events into the kit's DisplayEvent.
#include "interface/x11/X11Connection.h"

#include "interface/x11/Keymap.h"
#include "interface/x11/X11Window.h"

#include <InterfaceDefs.h>

#include <stdlib.h>

namespace be::interface::x11 {

namespace {

// As BeOS's default double-click speed, and a few pixels of play.
constexpr Time kClickInterval = 500;
constexpr int kClickDistance = 4;

uint32 ButtonMask(unsigned int button)
{
	switch (button) {
		case Button1: return B_PRIMARY_MOUSE_BUTTON;
		case Button2: return B_TERTIARY_MOUSE_BUTTON;
		case Button3: return B_SECONDARY_MOUSE_BUTTON;
		default: return 0;
	}
}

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

bool X11Connection::_TranslateButton(XButtonEvent& button, DisplayEvent& event)
{
	event.where = BPoint(button.x, button.y);
	event.screenWhere = BPoint(button.x_root, button.y_root);
	event.modifiers = TranslateModifiers(button.state);
	event.when = bigtime_t(button.time) * 1000;
	if (IsWheel(button.button)) {
		if (button.type != ButtonPress)
			return false;
		event.type = DisplayEvent::kMouseWheel;
		event.wheelDelta = WheelDelta(button.button);
		return true;
	}
	uint32 mask = ButtonMask(button.button);
	if (button.type == ButtonPress) {
		event.type = DisplayEvent::kMouseDown;
		event.buttons = HeldButtons(button.state) | mask;
		event.clicks = fClicks.Count(button.button, button.time, button.x_root, button.y_root);
	} else {
		event.type = DisplayEvent::kMouseUp;
		event.buttons = HeldButtons(button.state) & ~mask;
	}
	return true;
}

bool X11Connection::_Translate(XEvent& xevent, DisplayEvent& event)
{
	if (xevent.type == MappingNotify) {
		// The keyboard changed; later key lookups must see the new layout.
		XRefreshKeyboardMapping(&xevent.xmapping);
		return false;
	}
	X11Window* window = Find(xevent.xany.window);
	if (window == nullptr)
		return false;
	event.window = window->Id();
	switch (xevent.type) {
		case Expose: {
			const XExposeEvent& expose = xevent.xexpose;
			event.type = DisplayEvent::kExpose;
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
			event.type = DisplayEvent::kMouseMoved;
			event.where = BPoint(motion.x, motion.y);
			event.screenWhere = BPoint(motion.x_root, motion.y_root);
			event.buttons = HeldButtons(motion.state);
			event.modifiers = TranslateModifiers(motion.state);
			event.when = bigtime_t(motion.time) * 1000;
			return true;
		}
		case EnterNotify:
		case LeaveNotify: {
			const XCrossingEvent& crossing = xevent.xcrossing;
			if (crossing.mode != NotifyNormal)
				return false;
			event.type = xevent.type == EnterNotify ? DisplayEvent::kMouseEntered
				: DisplayEvent::kMouseExited;
			event.where = BPoint(crossing.x, crossing.y);
			event.screenWhere = BPoint(crossing.x_root, crossing.y_root);
			event.buttons = HeldButtons(crossing.state);
			event.when = bigtime_t(crossing.time) * 1000;
			return true;
		}
		case KeyPress:
		case KeyRelease: {
			TranslatedKey key = TranslateKey(xevent.xkey);
			if (key.bytes.empty())
				return false;
			event.type = xevent.type == KeyPress ? DisplayEvent::kKeyDown : DisplayEvent::kKeyUp;
			event.bytes = key.bytes;
			event.rawKey = key.rawKey;
			event.modifiers = TranslateModifiers(xevent.xkey.state);
			event.where = BPoint(xevent.xkey.x, xevent.xkey.y);
			event.screenWhere = BPoint(xevent.xkey.x_root, xevent.xkey.y_root);
			event.when = bigtime_t(xevent.xkey.time) * 1000;
			return true;
		}
		case ReparentNotify:
			window->Reparented(xevent.xreparent.parent);
			return false;
		case ConfigureNotify:
			event.type = DisplayEvent::kFrameChanged;
			return window->FrameReported(xevent.xconfigure, &event.rect);
		case FocusIn:
		case FocusOut:
			if (xevent.xfocus.detail == NotifyPointer || xevent.xfocus.mode == NotifyGrab
				|| xevent.xfocus.mode == NotifyUngrab)
				return false;
			event.type = xevent.type == FocusIn ? DisplayEvent::kActivated
				: DisplayEvent::kDeactivated;
			return true;
		case ClientMessage:
			if (xevent.xclient.message_type != fAtoms.WM_PROTOCOLS
				|| Atom(xevent.xclient.data.l[0]) != fAtoms.WM_DELETE_WINDOW)
				return false;
			event.type = DisplayEvent::kCloseRequested;
			return true;
		default:
			return false;
	}
}

} // namespace be::interface::x11
