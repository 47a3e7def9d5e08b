// The look kept in attributes, as the screen shows it.
#include "TrackerFixture.h"
