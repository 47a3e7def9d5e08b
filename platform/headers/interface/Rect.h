// Rect.h - BRect. Coordinates fall on pixel centres: BRect(0, 0, 15, 15)
// covers 16 x 16 pixels and its Width() is 15.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

#include <math.h>

// Keeps a rectangle as four freely writable edges and does the geometry on them. Nothing here
// reorders or clamps the edges, so a rectangle may turn inside out; IsValid() tells. The plain
// inset and offset calls change the object and return it for chaining, while the Copy forms run
// them on a local copy.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// Invalid by design: right lies left of left, whereas (0, 0, 0, 0) would cover one pixel.
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	// The corner setters leave the opposite corner in place, so they resize; OffsetTo() moves.
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }
	void SetLeftBottom(BPoint p) { left = p.x; bottom = p.y; }
	void SetRightTop(BPoint p) { right = p.x; top = p.y; }

	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	// Rounds fractions up: a width of 10.2 gives 11.
	int32 IntegerWidth() const { return int32(ceilf(right - left)); }
	int32 IntegerHeight() const { return int32(ceilf(bottom - top)); }
	bool IsValid() const { return left <= right && top <= bottom; }

	// Each side moves, so the width shrinks by twice dx: (0, 0, 3, 3) inset by 2 becomes the
	// invalid (2, 2, 1, 1).
	BRect& InsetBy(float dx, float dy) { left += dx; top += dy; right -= dx; bottom -= dy; return *this; }
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect& OffsetBy(float dx, float dy) { left += dx; top += dy; right += dx; bottom += dy; return *this; }
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect InsetByCopy(float dx, float dy) const { BRect r = *this; return r.InsetBy(dx, dy); }
	BRect OffsetByCopy(float dx, float dy) const { BRect r = *this; return r.OffsetBy(dx, dy); }
	BRect OffsetToCopy(float x, float y) const { BRect r = *this; return r.OffsetTo(x, y); }
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	bool Intersects(BRect r) const
	{
		// Touching edges count as overlap. Without the validity checks, (0, 0, -1, -1) would
		// intersect (-5, -5, 5, 5).
		return IsValid() && r.IsValid() && r.left <= right && r.right >= left
			&& r.top <= bottom && r.bottom >= top;
	}

	// Intersection and union.
	BRect operator&(BRect r) const
	{
		// Disjoint input gives an invalid result: (0, 0, 4, 4) and (6, 0, 9, 4) yield (6, 0, 4,
		// 4).
		return BRect(fmaxf(left, r.left), fmaxf(top, r.top), fminf(right, r.right),
			fminf(bottom, r.bottom));
	}
	BRect operator|(BRect r) const
	{
		// Invalid operands count too: a default rectangle joined with (10, 10, 20, 20) gives (0,
		// 0, 20, 20).
		return BRect(fminf(left, r.left), fminf(top, r.top), fmaxf(right, r.right),
			fmaxf(bottom, r.bottom));
	}

	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(BRect r) const { return !(*this == r); }

	void PrintToStream() const;
};

#endif // _RECT_H
