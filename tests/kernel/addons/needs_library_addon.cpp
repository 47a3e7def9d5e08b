// An add-on linked against a library that the loader cannot find where it
// looks (the add-on carries no run path to it).
extern "C" int image_test_dependency(void);

extern "C" __attribute__((visibility("default"))) int calls_dependency(void)
{
	return image_test_dependency();
}
