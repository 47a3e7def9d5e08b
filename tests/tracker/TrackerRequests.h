// Requests to the Tracker built as the product builds them, shared by the
// tests, their helper program and the benchmark.
#ifndef TESTS_TRACKER_TRACKER_REQUESTS_H
#define TESTS_TRACKER_TRACKER_REQUESTS_H

#include <Entry.h>
#include <Message.h>

namespace tracker_test {

// The trash request: the 'sref' Entry naming ref, of the Poses of the
// window (the product always names window 1).
inline BMessage MakeTrashRequest(const entry_ref& ref, int32 window = 1)
{
	BMessage request(B_DELETE_PROPERTY);
	BMessage entry('sref');
	entry.AddRef("refs", &ref);
	entry.AddString("property", "Entry");
	request.AddSpecifier(&entry);
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", window);
	return request;
}

} // namespace tracker_test

#endif
