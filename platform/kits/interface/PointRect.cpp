// The out-of-line parts of BPoint and BRect.
#include <Point.h>
#include <Rect.h>

#include <stdio.h>

const BPoint B_ORIGIN(0, 0);

void BPoint::ConstrainTo(BRect rect)
{
	// The lower bound is applied last, so left and top win in an inverted rectangle. In 0..100, x
	// = 120 becomes 100.
	x = fmaxf(rect.left, fminf(x, rect.right));
	y = fmaxf(rect.top, fminf(y, rect.bottom));
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", x, y);
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}
