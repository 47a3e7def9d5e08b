// Stands in for the nookwrangler command: writes its working folder and
// its arguments, each ended by a NUL byte, to the file RECORD_TO names.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	const char* to = getenv("RECORD_TO");
	char cwd[4096];
	if (to == NULL || getcwd(cwd, sizeof(cwd)) == NULL)
		return 2;
	FILE* out = fopen(to, "wb");
	if (out == NULL)
		return 2;
	fwrite(cwd, 1, strlen(cwd) + 1, out);
	for (int i = 1; i < argc; i++)
		fwrite(argv[i], 1, strlen(argv[i]) + 1, out);
	return fclose(out) == 0 ? 0 : 2;
}
