// The registry of running applications and the launch lock.
#include "PeerProcess.h"
#include "ScratchHome.h"

#include <List.h>
#include <Roster.h>

#include "app/ipc/Registry.h"
#include "app/ipc/Transport.h"

#include "kernel/RuntimeDirectory.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

using namespace be::ipc;

namespace {

class Ignore : public Receiver {
public:
	status_t Deliver(Incoming&, ReplyChannel&) override { return B_OK; }
};

std::string AppsFolder()
{
	std::string path;
	EXPECT_EQ(be::kernel::runtime_subdirectory("apps", &path), B_OK);
	return path;
}

// Every file below the apps folder, relative to it.
std::set<std::string> AppsFolderContents()
{
	std::set<std::string> names;
	std::filesystem::path base = AppsFolder();
	for (const auto& entry : std::filesystem::recursive_directory_iterator(base))
		names.insert(std::filesystem::relative(entry.path(), base).string());
	return names;
}

// Gives the pid of a child that has exited and been reaped. Without waitpid() it would remain as a
// zombie, and its pid would still name a process.
pid_t DeadTeam()
{
	pid_t child = fork();
	if (child == 0)
		_exit(0);
	waitpid(child, nullptr, 0);
	return child;
}

} // namespace

TEST(RegistryTest, SignaturesBecomeNamesInsideTheFolder)
{
	const struct {
		const char* signature;
		const char* name;
	} cases[] = {
		{ "application/x-vnd.Be-TRAK", "application%2Fx-vnd.be-trak" },
		{ "..", "%2E." },
		{ ".hidden", "%2Ehidden" },
		{ "../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd" },
		{ "a b%c\n\xff", "a%20b%25c%0A%FF" },
	};
	for (const auto& test : cases) {
		BString name;
		// Letters are lowered, a leading dot is escaped and so are slashes wherever they stand: in
		// "../../etc/passwd" the first dot becomes %2E, the later ones stay and each slash becomes
		// %2F.
		ASSERT_EQ(SignatureFolderName(test.signature, &name), B_OK) << test.signature;
		EXPECT_EQ(name, test.name);
	}
	BString name;
	EXPECT_EQ(SignatureFolderName("", &name), B_BAD_VALUE);
	EXPECT_EQ(SignatureFolderName(nullptr, &name), B_BAD_VALUE);
	// Each slash grows to three characters, so 100 of them need 300, more than the 255 bytes Linux
	// file systems commonly allow in a name.
	EXPECT_EQ(SignatureFolderName(std::string(100, '/').c_str(), &name), B_BAD_VALUE);

	// Registered for real, a hostile signature stays below the folder.
	Ignore ignore;
	Transport transport;
	ASSERT_EQ(transport.Listen(&ignore), B_OK);
	std::string outside = std::filesystem::path(AppsFolder()).parent_path() / "escaped";
	ASSERT_EQ(RegisterApp("../escaped", getpid(), 0, "/bin/x"), B_OK);
	ASSERT_EQ(RegisterApp("/", getpid(), 0, "/bin/x"), B_OK);
	EXPECT_FALSE(std::filesystem::exists(outside));
	std::set<std::string> expected = { "%2E.%2Fescaped", "%2E.%2Fescaped/team-"
		+ std::to_string(getpid()), "%2F", "%2F/team-" + std::to_string(getpid()) };
	// Comparing the whole set shows that each signature gave one folder with one team entry, and
	// nothing else.
	EXPECT_EQ(AppsFolderContents(), expected);
}

TEST(RegistryTest, RegisteredTeamIsFoundUntilItGoes)
{
	const char* signature = "application/x-vnd.test-Registered";
	RunningApp app;
	EXPECT_EQ(FindRunningApp(signature, &app), B_ENTRY_NOT_FOUND);

	// Declared before the transport, so it is destroyed after it and outlives the listener that
	// was given its address.
	Ignore ignore;
	Transport transport;
	ASSERT_EQ(transport.Listen(&ignore), B_OK);
	ASSERT_EQ(RegisterApp(signature, getpid(), 0x5, "/opt/apps/Some App"), B_OK);
	ASSERT_EQ(FindRunningApp("APPLICATION/x-vnd.test-registered", &app), B_OK)
		<< "signatures compare without case";
	EXPECT_EQ(app.team, getpid());
	EXPECT_EQ(app.flags, 0x5u);
	EXPECT_EQ(app.path, "/opt/apps/Some App");
	EXPECT_EQ(RegisterApp(signature, getpid(), 0, "two\nlines"), B_BAD_VALUE);

	// A second instance of a multiple-launch application comes after it.
	PeerProcess second({ "serve" });
	ASSERT_TRUE(second.WaitReady());
	ASSERT_EQ(RegisterApp(signature, second.Pid(), 0x1, "/opt/apps/Some App"), B_OK);
	BList apps;
	be_roster->GetAppList(signature, &apps);
	ASSERT_EQ(apps.CountItems(), 2);
	// The list carries team ids in its pointers, not addresses; the team registered first comes
	// first.
	EXPECT_EQ(team_id(intptr_t(apps.ItemAt(0))), getpid());
	EXPECT_EQ(team_id(intptr_t(apps.ItemAt(1))), second.Pid());

	EXPECT_EQ(UnregisterApp(signature, getpid()), B_OK);
	ASSERT_EQ(FindRunningApp(signature, &app), B_OK);
	EXPECT_EQ(app.team, second.Pid());

	// Ended without unregistering: the entry is found stale and removed.
	second.Kill();
	// Reaps the killed peer, so that its pid is gone before the lookup.
	second.Finish();
	EXPECT_EQ(FindRunningApp(signature, &app), B_ENTRY_NOT_FOUND);
	BString name;
	ASSERT_EQ(SignatureFolderName(signature, &name), B_OK);
	// Only the entry goes; the folder of the signature stays behind.
	EXPECT_EQ(AppsFolderContents(), std::set<std::string>{ name.String() });
}

TEST(RegistryTest, StaleAndDamagedEntriesAreRemoved)
{
	const char* signature = "application/x-vnd.test-Stale";
	ASSERT_EQ(RegisterApp(signature, DeadTeam(), 0, "/bin/dead"), B_OK);
	// Alive, but not a team: its pid may have been reused by anything.
	pid_t sleeper = fork();
	if (sleeper == 0) {
		pause();
		_exit(0);
	}
	ASSERT_EQ(RegisterApp(signature, sleeper, 0, "/bin/sleeper"), B_OK);
	// A listening team whose entry was damaged.
	Ignore ignore;
	Transport transport;
	ASSERT_EQ(transport.Listen(&ignore), B_OK);
	BString name;
	ASSERT_EQ(SignatureFolderName(signature, &name), B_OK);
	// The registrations above have made this folder already; fopen() creates the file but not a
	// folder.
	std::string own = AppsFolder() + "/" + name.String() + "/team-" + std::to_string(getpid());
	FILE* file = fopen(own.c_str(), "w");
	// The file is named after this team but says pid 12. Since this team does listen, the mismatch
	// is what must get the entry dropped.
	fputs("12\n0\n/bin/not-this-pid\n", file);
	fclose(file);

	BList apps;
	be_roster->GetAppList(signature, &apps);
	EXPECT_TRUE(apps.IsEmpty());
	EXPECT_EQ(AppsFolderContents(), std::set<std::string>{ name.String() });
	// The sleeper has to live until the list was read, or its entry would be just another dead
	// team's.
	kill(sleeper, SIGKILL);
	waitpid(sleeper, nullptr, 0);
}

TEST(RegistryTest, LaunchLockWaitsForItsHolder)
{
	const char* signature = "application/x-vnd.test-Lock";
	LaunchLock first, second;
	ASSERT_EQ(first.Lock(signature), B_OK);
	bigtime_t start = MonotonicMicroseconds();
	EXPECT_EQ(second.Lock("APPLICATION/X-VND.TEST-LOCK", 100000), B_TIMED_OUT);
	// The wait asked for is 100000 microseconds; 5000 are left as a margin.
	EXPECT_GE(MonotonicMicroseconds() - start, 95000);
	EXPECT_FALSE(second.IsLocked());
	LaunchLock other;
	EXPECT_EQ(other.Lock("application/x-vnd.test-Other", 0), B_OK)
		<< "each signature has a lock of its own";
	first.Unlock();
	// A timeout of 0 succeeds only if the lock is free right away, so Unlock() must have released
	// it.
	EXPECT_EQ(second.Lock(signature, 0), B_OK);
}

TEST(RegistryTest, TwoRacingLaunchesEndWithOneInstance)
{
	for (int round = 0; round < 3; round++) {
		std::string signature = "application/x-vnd.test-Race" + std::to_string(round);
		PeerProcess a({ "race", signature }), b({ "race", signature });
		std::string lineA = a.ReadLine(), lineB = b.ReadLine();
		bool aWon = lineA == "won";
		// Exactly one may win: "won" with "found 123" compares true with false and passes, while
		// two winners or none compare equal and fail.
		ASSERT_NE(aWon, lineB == "won") << lineA << " / " << lineB;
		PeerProcess& winner = aWon ? a : b;
		EXPECT_EQ(aWon ? lineB : lineA, "found " + std::to_string(winner.Pid()));
		RunningApp app;
		// Both peers still run here, as their input stays open until the end of the round; a
		// winner that had ended would not be found.
		ASSERT_EQ(FindRunningApp(signature.c_str(), &app), B_OK);
		EXPECT_EQ(app.team, winner.Pid());
	}
}
