// Carries lib.rdef; the function only gives the image some code.
extern "C" int test_resources_lib_answer()
{
	return 42;
}
