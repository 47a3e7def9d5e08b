// A team that launches one application and reports, then waits until its
// standard input closes (or it is killed):
//   test_teams_launcher SIGNATURE [ARGUMENT...]
// launches with the arguments as argv, or with a 'lnch' message carrying
// "text" "from launcher" when there are none. Prints "<status> <team>".
#include <Message.h>
#include <Roster.h>

#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	team_id team = -1;
	status_t status;
	if (argc > 2) {
		status = be_roster->Launch(argv[1], argc - 2, argv + 2, &team);
	} else {
		BMessage message('lnch');
		message.AddString("text", "from launcher");
		status = be_roster->Launch(argv[1], &message, &team);
	}
	printf("%d %d\n", int(status), int(team));
	fflush(stdout);
	char byte;
	while (read(0, &byte, 1) > 0) {
	}
	return 0;
}
