// An add-on that calls a function no loaded image defines.
extern "C" int image_test_nowhere(void);

extern "C" __attribute__((visibility("default"))) int calls_nowhere(void)
{
	return image_test_nowhere();
}
