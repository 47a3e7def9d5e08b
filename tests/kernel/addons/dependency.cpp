// Supplies, from a separate library, the function that needs_library_addon.cpp calls.
extern "C" __attribute__((visibility("default"))) int image_test_dependency(void)
{
	return 1;
}
