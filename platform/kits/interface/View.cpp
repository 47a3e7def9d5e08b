// BView: the tree, geometry and coordinate conversion.
#include <View.h>
#include <Window.h>

#include "interface/ViewState.h"
#include "interface/WindowState.h"

#include <string.h>

#include <algorithm>

using namespace be::interface;

namespace {

// How far one edge moves when the parent grows by delta: rule is one
// nibble of the resizing mode, `far` the rule that follows the far side.
float edge_shift(uint32 rule, uint32 far, float delta)
{
	// An edge tied to the far side moves by the whole growth, a centred one by half, and any other
	// rule leaves it in place.
	if (rule == far)
		return delta;
	if (rule == _VIEW_CENTER_)
		return delta / 2;
	return 0;
}

void attach_tree(BView* view, BWindow* window)
{
	// The window is set and knows the view before AttachedToWindow runs, so the hook can use
	// Window(). Parents are attached before their children.
	ViewAccess::SetWindow(view, window);
	window->AddHandler(view);
	window_view_attached(window, view);
	view->AttachedToWindow();
	for (BView* child : ViewAccess::State(view).children)
		attach_tree(child, window);
}

void all_attached(BView* view)
{
	// Runs after attach_tree has finished the whole subtree, children before their parent, so
	// AllAttached finds every view below already attached.
	for (BView* child : ViewAccess::State(view).children)
		all_attached(child);
	view->AllAttached();
}

void detach_tree(BView* view)
{
	// Kept in a local, since the view's own pointer is cleared at the end. The children go first,
	// and DetachedFromWindow still sees the window.
	BWindow* window = view->Window();
	for (BView* child : ViewAccess::State(view).children)
		detach_tree(child);
	view->DetachedFromWindow();
	window_view_detached(window, view);
	window->RemoveHandler(view);
	ViewAccess::SetWindow(view, nullptr);
}

void all_detached(BView* view)
{
	// By now detach_tree has cleared the window throughout the subtree, so Window() is null in
	// AllDetached.
	for (BView* child : ViewAccess::State(view).children)
		all_detached(child);
	view->AllDetached();
}

BView* find_named(const BView* view, const char* name)
{
	// Searches depth first: a child's whole subtree is tried before its next sibling. The starting
	// view itself is not compared.
	for (BView* child : ViewAccess::State(view).children) {
		if (child->Name() != nullptr && strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = find_named(child, name))
			return found;
	}
	return nullptr;
}

// Redraws where the view is, in its parent's coordinates.
void invalidate_in_parent(const BView* view, BRect parentRect)
{
	// Does nothing outside a window or for a view without a parent, so callers need not check
	// either.
	const ViewState& state = ViewAccess::State(view);
	if (state.window == nullptr || state.parent == nullptr)
		return;
	window_invalidate(state.window,
		shifted(parentRect, ViewAccess::WindowOrigin(state.parent)));
}

} // namespace

namespace be::interface {

BPoint ViewAccess::WindowOrigin(const BView* view)
{
	BPoint origin(0, 0);
	// Sums position minus scroll up to the root. A child at (10, 10) in a parent at (20, 30)
	// scrolled by (0, 5) has its origin at (30, 35).
	for (const BView* v = view; v != nullptr; v = State(v).parent)
		origin += State(v).frame.LeftTop() - State(v).scroll;
	return origin;
}

BRect ViewAccess::VisibleRect(const BView* view)
{
	// Bounds starts at the scroll offset and WindowOrigin subtracts it, so the two cancel and
	// leave the view's place in the window. Each ancestor then clips it.
	BRect visible = shifted(view->Bounds(), WindowOrigin(view));
	for (const BView* v = State(view).parent; v != nullptr; v = State(v).parent)
		visible = visible & shifted(v->Bounds(), WindowOrigin(v));
	return visible;
}

void ViewAccess::SetWindow(BView* view, BWindow* window)
{
	State(view).window = window;
}

BView* ViewAccess::ViewAt(BView* view, BPoint where)
{
	const ViewState& state = State(view);
	// Goes from the last child to the first, so that of overlapping siblings the later one wins.
	// Hidden children are passed over together with their subtrees.
	for (auto child = state.children.rbegin(); child != state.children.rend(); ++child) {
		const ViewState& childState = State(*child);
		// The point is in the parent's coordinates and is converted for the child: (50, 40) in a
		// child at (20, 30) scrolled by (0, 100) becomes (30, 110).
		if (childState.hideLevel == 0 && childState.frame.Contains(where))
			return ViewAt(*child, where - childState.frame.LeftTop() + childState.scroll);
	}
	return view;
}

} // namespace be::interface

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fState(new ViewState)
{
	fState->frame = frame;
	fState->resizingMode = resizingMode;
	fState->flags = flags;
	// Dereferenced here, so be_plain_font must be set before a view is constructed.
	fState->font = *be_plain_font;
}

BView::~BView()
{
	// Leaves the parent while fState still exists. Hooks called from here reach BView's own
	// versions, since the derived parts are already destroyed.
	if (fState->parent != nullptr)
		RemoveSelf();
	while (!fState->children.empty()) {
		BView* child = fState->children.back();
		// Removed before it is deleted, so the child's destructor finds no parent and does not
		// change this list itself. A view owns the children it still has.
		RemoveChild(child);
		delete child;
	}
	delete fState;
}

void BView::AddChild(BView* child, BView* before)
{
	// A null child, one that already has a parent, or the view itself is ignored without notice.
	if (child == nullptr || child->fState->parent != nullptr || child == this)
		return;
	auto& children = fState->children;
	// A null or unknown before is not found, so the child is added at the end.
	auto place = std::find(children.begin(), children.end(), before);
	children.insert(place, child);
	child->fState->parent = this;
	child->SetNextHandler(this);
	// Without a window the child is only linked; attach_tree reaches it when the tree above is
	// attached.
	if (fState->window == nullptr)
		return;
	attach_tree(child, fState->window);
	all_attached(child);
	invalidate_in_parent(child, child->Frame());
}

bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fState->parent != this)
		return false;
	if (fState->window != nullptr) {
		// Must come first: invalidate_in_parent needs the window and parent that the next steps
		// clear.
		invalidate_in_parent(child, child->Frame());
		detach_tree(child);
		all_detached(child);
	}
	auto& children = fState->children;
	// Unlinked after the hooks, so these still find the view in its parent. The child is not
	// deleted; it now belongs to the caller.
	children.erase(std::find(children.begin(), children.end(), child));
	child->fState->parent = nullptr;
	child->SetNextHandler(nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	return fState->parent != nullptr && fState->parent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	return int32(fState->children.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fState->children[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fState->parent == nullptr)
		return nullptr;
	auto& siblings = fState->parent->fState->children;
	// Found without a check, because a view with a parent is in that parent's list.
	auto self = std::find(siblings.begin(), siblings.end(), this);
	return self + 1 == siblings.end() ? nullptr : *(self + 1);
}

BView* BView::PreviousSibling() const
{
	if (fState->parent == nullptr)
		return nullptr;
	auto& siblings = fState->parent->fState->children;
	auto self = std::find(siblings.begin(), siblings.end(), this);
	return self == siblings.begin() ? nullptr : *(self - 1);
}

BView* BView::Parent() const
{
	// The window's own top view is nobody's child as far as views can see.
	BView* parent = fState->parent;
	if (parent != nullptr && parent->fState->parent == nullptr && fState->window != nullptr
		&& WindowAccess::State(fState->window).topView == parent)
		return nullptr;
	return parent;
}

BWindow* BView::Window() const
{
	return fState->window;
}

BView* BView::FindView(const char* name) const
{
	return name != nullptr ? find_named(this, name) : nullptr;
}

// The hooks do nothing by default, so a derived class overrides just those it needs.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::DrawAfterChildren(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

void BView::MakeFocus(bool focus)
{
	BWindow* window = fState->window;
	if (window == nullptr)
		return;
	WindowState& state = WindowAccess::State(window);
	// Nothing to do when the focus is already as asked; this also ends the nested call made below.
	if (focus == (state.focus == this))
		return;
	BView* previous = state.focus;
	// The new focus is stored before the previous view is told. Its MakeFocus(false) then sees
	// that it no longer has the focus and returns without clearing the new one, while an override
	// still learns of the loss.
	state.focus = focus ? this : nullptr;
	window->SetPreferredHandler(state.focus);
	if (focus && previous != nullptr)
		previous->MakeFocus(false);
}

bool BView::IsFocus() const
{
	return fState->window != nullptr && WindowAccess::State(fState->window).focus == this;
}

void BView::GetPreferredSize(float* width, float* height)
{
	// The default is the current size, so ResizeToPreferred changes nothing unless this is
	// overridden.
	if (width != nullptr)
		*width = fState->frame.Width();
	if (height != nullptr)
		*height = fState->frame.Height();
}

void BView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetFlags(uint32 flags)
{
	fState->flags = flags;
}

uint32 BView::Flags() const
{
	return fState->flags;
}

void BView::SetResizingMode(uint32 mode)
{
	fState->resizingMode = mode;
}

uint32 BView::ResizingMode() const
{
	return fState->resizingMode;
}

void BView::Show()
{
	// Hides are counted: after two calls of Hide, only the second Show makes the view visible. A
	// Show too many is ignored.
	if (fState->hideLevel > 0 && --fState->hideLevel == 0)
		invalidate_in_parent(this, Frame());
}

void BView::Hide()
{
	if (fState->hideLevel++ == 0) {
		invalidate_in_parent(this, Frame());
		if (IsFocus())
			MakeFocus(false);
	}
}

bool BView::IsHidden() const
{
	return IsHidden(nullptr);
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	// The view and its ancestors are checked up to lookingFrom, which is itself left out. The
	// window's own state counts only when lookingFrom is null.
	for (const BView* view = this; view != nullptr && view != lookingFrom;
			view = view->fState->parent) {
		if (view->fState->hideLevel > 0)
			return true;
	}
	return lookingFrom == nullptr && fState->window != nullptr && fState->window->IsHidden();
}

BRect BView::Frame() const
{
	return fState->frame;
}

BRect BView::Bounds() const
{
	// The corner is the scroll offset: a view 100 by 50 scrolled by (0, 40) has the bounds (0, 40,
	// 100, 90).
	return BRect(0, 0, fState->frame.Width(), fState->frame.Height())
		.OffsetToCopy(fState->scroll);
}

void BView::MoveTo(BPoint where)
{
	BRect old = fState->frame;
	if (old.LeftTop() == where)
		return;
	fState->frame.OffsetTo(where);
	// Both places need a redraw: the old one to show what was behind, the new one to show the
	// view.
	invalidate_in_parent(this, old);
	invalidate_in_parent(this, fState->frame);
	if (fState->flags & B_FRAME_EVENTS)
		FrameMoved(where);
}

void BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(fState->frame.LeftTop() + BPoint(dx, dy));
}

void BView::ResizeTo(float width, float height)
{
	ResizeBy(width - fState->frame.Width(), height - fState->frame.Height());
}

void BView::ResizeBy(float dx, float dy)
{
	if (dx == 0 && dy == 0)
		return;
	BRect old = fState->frame;
	fState->frame.right += dx;
	fState->frame.bottom += dy;
	for (BView* child : fState->children) {
		uint32 mode = child->fState->resizingMode;
		BRect frame = child->fState->frame;
		// The mode holds one rule per edge in four bits each: top, left, bottom, right from the
		// highest. If the parent widens by 40, a child following left and right gets 0 and 40 and
		// widens by 40; one following the right alone gets 40 and 40 and just moves.
		float left = edge_shift((mode >> 8) & 0xf, _VIEW_RIGHT_, dx);
		float top = edge_shift((mode >> 12) & 0xf, _VIEW_BOTTOM_, dy);
		float right = edge_shift(mode & 0xf, _VIEW_RIGHT_, dx);
		float bottom = edge_shift((mode >> 4) & 0xf, _VIEW_BOTTOM_, dy);
		if (left != 0 || top != 0)
			child->MoveTo(frame.left + left, frame.top + top);
		// Resizes the child's own children in turn, so descendants are laid out before this view's
		// FrameResized runs.
		child->ResizeBy(right - left, bottom - top);
	}
	// The union of old and new covers the strip uncovered by shrinking as well as the one gained
	// by growing.
	invalidate_in_parent(this, old | fState->frame);
	if (fState->flags & B_FRAME_EVENTS)
		FrameResized(fState->frame.Width(), fState->frame.Height());
}

// Conversions. A view outside any window converts through its parents
// only; the window adds its place on screen.

void BView::ConvertToParent(BPoint* point) const
{
	*point += fState->frame.LeftTop() - fState->scroll;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	// The scroll is subtracted because a view's coordinates start at its scroll offset, not at 0.
	rect->OffsetBy(fState->frame.LeftTop() - fState->scroll);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point -= fState->frame.LeftTop() - fState->scroll;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fState->scroll - fState->frame.LeftTop());
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point += ViewAccess::WindowOrigin(this);
	// WindowOrigin has already covered all the parents, so just the window's place on screen is
	// added.
	if (fState->window != nullptr)
		fState->window->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
	// The conversion is a pure shift, so converting (0, 0) yields the offset for the whole
	// rectangle and its size stays.
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(offset);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	// Reverses the shift: if the view's (0, 0) is at (130, 80) on screen, the screen point (150,
	// 100) becomes (20, 20).
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	*point -= offset;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(-offset.x, -offset.y);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}
