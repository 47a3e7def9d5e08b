// Stands in for the web-address handler: appends each argument vector it
// is launched with to the file that NW_URL_RECORD names, as one line of
// the count and the arguments.
#include <Application.h>

#include <stdio.h>
#include <stdlib.h>

namespace {

class UrlRecorder : public BApplication {
public:
	UrlRecorder() : BApplication("application/x-vnd.Be.URL.http") {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		const char* path = getenv("NW_URL_RECORD");
		FILE* record = path != nullptr ? fopen(path, "a") : nullptr;
		if (record == nullptr)
			return;
		fprintf(record, "%d", int(argc));
		for (int32 i = 0; i < argc; i++)
			fprintf(record, " %s", argv[i]);
		fprintf(record, "\n");
		fclose(record);
	}

	void ReadyToRun() override { Quit(); }
};

} // namespace

int main()
{
	UrlRecorder recorder;
	recorder.Run();
	return 0;
}
