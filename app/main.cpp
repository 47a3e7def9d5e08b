/*
 * Builds the application, runs its message loop, then deletes it.
 */
#include "Nookwrangler.h"

int main()
{
	Nookwrangler* application = new Nookwrangler();
	application->Run();
	delete application;
	return 0;
}
