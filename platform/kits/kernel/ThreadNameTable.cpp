#include "kernel/ThreadNameTable.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "kernel/ProcFiles.h"
#include "kernel/RuntimeDirectory.h"
#include "kernel/ThreadSelf.h"

namespace be::kernel {

namespace {

const char kMagic[8] = {'B', 'E', 'T', 'H', 'R', 'D', 'S', '1'};
const uint32 kCapacity = 1024;

// The team's id, start time and program tell its table from one left by
// an earlier team with the same id, or by the program before an exec.
struct Header {
	char magic[8];
	int32 team;
	uint32 capacity;
	uint64 startTime;
	uint64 programDevice;
	uint64 programInode;
};

// An entry is written under a sequence count (odd while it changes), so a
// reader in another team never takes a half-written name.
struct Entry {
	uint32 sequence;
	thread_id thread;  // 0: free
	int32 priority;
	int32 unused;
	uint64 startTime;
	char name[B_OS_NAME_LENGTH];
};

struct Table {
	Header header;
	Entry entries[kCapacity];
};

bool ReadEntry(const Entry& shared, Entry* copy)
{
	for (int attempt = 0; attempt < 1000; attempt++) {
		uint32 before = __atomic_load_n(&shared.sequence, __ATOMIC_ACQUIRE);
		if (before & 1)
			continue;
		copy->thread = __atomic_load_n(&shared.thread, __ATOMIC_RELAXED);
		copy->priority = __atomic_load_n(&shared.priority, __ATOMIC_RELAXED);
		copy->startTime = __atomic_load_n(&shared.startTime, __ATOMIC_RELAXED);
		for (size_t i = 0; i < sizeof(copy->name); i++)
			copy->name[i] = __atomic_load_n(&shared.name[i], __ATOMIC_RELAXED);
		__atomic_thread_fence(__ATOMIC_ACQUIRE);
		if (__atomic_load_n(&shared.sequence, __ATOMIC_RELAXED) == before) {
			copy->name[sizeof(copy->name) - 1] = '\0';
			return true;
		}
	}
	return false;
}

void CollectEntries(const Table& table, std::vector<NamedThread>* threads)
{
	for (const Entry& shared : table.entries) {
		Entry entry;
		if (__atomic_load_n(&shared.thread, __ATOMIC_RELAXED) == 0
			|| !ReadEntry(shared, &entry) || entry.thread == 0) {
			continue;
		}
		NamedThread named;
		named.thread = entry.thread;
		named.priority = entry.priority;
		named.startTime = entry.startTime;
		memcpy(named.name, entry.name, sizeof(named.name));
		threads->push_back(named);
	}
}

uint64 StartTime(team_id team, thread_id thread)
{
	TaskStat stat;
	return read_task_stat(team, thread, &stat) ? stat.startTime : 0;
}

bool ProgramOf(team_id team, uint64* device, uint64* inode)
{
	struct stat st;
	if (stat(("/proc/" + std::to_string(team) + "/exe").c_str(), &st) != 0)
		return false;
	*device = st.st_dev;
	*inode = st.st_ino;
	return true;
}

std::string TablePath(const std::string& folder, team_id team)
{
	return folder + "/" + std::to_string(team);
}

// Tables left behind by teams that died without cleaning up.
void RemoveStaleTables(const std::string& folder)
{
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return;
	while (struct dirent* entry = readdir(dir)) {
		char* end;
		long team = strtol(entry->d_name, &end, 10);
		if (*end == '\0' && team > 0 && kill(pid_t(team), 0) != 0 && errno == ESRCH)
			unlink(TablePath(folder, team_id(team)).c_str());
	}
	closedir(dir);
}

// The caller's own table. Every change happens under fLock; the file is
// created on first use in the runtime folder of that moment and follows
// the runtime folder when the environment points elsewhere later.
class OwnTable {
public:
	static OwnTable& Get()
	{
		static OwnTable* table = new OwnTable;  // outlives static destructors
		return *table;
	}

	status_t Set(thread_id thread, const char* name, const int32* priority)
	{
		std::lock_guard<std::mutex> guard(fLock);
		status_t status = Open();
		if (status != B_OK)
			return status;
		NameMainThread(thread, name);
		return Change(thread, name, priority);
	}

	void Forget(thread_id thread)
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fTable == NULL || fTeam != getpid())
			return;
		if (Entry* entry = Find(thread))
			Write(entry, [&] { entry->thread = 0; });
	}

	std::vector<NamedThread> Read()
	{
		std::lock_guard<std::mutex> guard(fLock);
		if ((fTable == NULL || fTeam != getpid()) && Open() == B_OK)
			NameMainThread(-1, NULL);
		std::vector<NamedThread> threads;
		if (fTable != NULL && fTeam == getpid())
			CollectEntries(*fTable, &threads);
		return threads;
	}

	// The lock is held across fork(), so that the child gets it free and
	// the table consistent.
	void BeforeFork() { fLock.lock(); }
	void ParentAfterFork() { fLock.unlock(); }

	// In a forked child: the parent's table is not ours to write. Only the
	// forking thread lives on, under a new id; its name goes into the
	// child's own table when the child names anything (a child that just
	// execs leaves no table behind).
	void ChildAfterFork(thread_id oldThread)
	{
		std::lock_guard<std::mutex> guard(fLock, std::adopt_lock);
		fMainNamed = false;
		memset(fForkedName, 0, sizeof(fForkedName));
		if (fTable != NULL) {
			if (Entry* entry = Find(oldThread))
				memcpy(fForkedName, entry->name, sizeof(fForkedName));
			munmap(fTable, sizeof(Table));
		}
		fTable = NULL;
		fUsed = 0;
		fPath.clear();
	}

	void Close()
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fTable != NULL && fTeam == getpid())
			unlink(fPath.c_str());
		fClosed = true;
	}

private:
	// The main thread carries the program's name (or, in a forked child,
	// the forking thread's) from the start; it goes into the table when the
	// table is first used, which spares a program that names nothing the
	// table altogether. Skipped when that first use names the main thread.
	void NameMainThread(thread_id naming, const char* name)
	{
		if (fMainNamed)
			return;
		fMainNamed = true;
		const char* initial = fForkedName[0] != '\0' ? fForkedName : program_invocation_short_name;
		if (naming != getpid() || name == NULL)
			Change(getpid(), initial, NULL);
		fForkedName[0] = '\0';
	}

	status_t Change(thread_id thread, const char* name, const int32* priority)
	{
		Entry* entry = Find(thread);
		bool fresh = entry == NULL;
		if (fresh && (entry = Free()) == NULL)
			return B_NO_MORE_THREADS;
		uint64 startTime = StartTime(fTeam, thread);
		Write(entry, [&] {
			// A reused id starts over.
			if (fresh || entry->startTime != startTime) {
				entry->priority = B_NORMAL_PRIORITY;
				memset(entry->name, 0, sizeof(entry->name));
			}
			entry->thread = thread;
			entry->startTime = startTime;
			if (name != NULL) {
				memset(entry->name, 0, sizeof(entry->name));
				strncpy(entry->name, name, sizeof(entry->name) - 1);
			}
			if (priority != NULL)
				entry->priority = *priority;
		});
		return B_OK;
	}

	template<class Mutation>
	void Write(Entry* entry, Mutation mutate)
	{
		__atomic_add_fetch(&entry->sequence, 1, __ATOMIC_RELEASE);
		__atomic_thread_fence(__ATOMIC_SEQ_CST);
		mutate();
		__atomic_add_fetch(&entry->sequence, 1, __ATOMIC_RELEASE);
	}

	// Only the entries up to the highest ever used are looked at, so that a
	// team touches no more of its table than its threads fill.
	Entry* Find(thread_id thread)
	{
		for (uint32 i = 0; i < fUsed; i++) {
			if (fTable->entries[i].thread == thread)
				return &fTable->entries[i];
		}
		return NULL;
	}

	Entry* Free()
	{
		if (Entry* entry = Find(0))
			return entry;
		return fUsed < kCapacity ? &fTable->entries[fUsed++] : NULL;
	}

	status_t Open()
	{
		if (fClosed)
			return B_NO_INIT;
		std::string folder;
		status_t status = runtime_subdirectory("threads", &folder, false);
		if (status != B_OK)
			return fTable != NULL ? B_OK : status;
		std::string path = TablePath(folder, getpid());
		if (fTable != NULL && path == fPath)
			return B_OK;
		if (fTable == NULL)
			RemoveStaleTables(folder);
		return Create(path);
	}

	// Builds the table in a temporary file and renames it into place, so
	// a reader sees either no table or a complete one.
	status_t Create(const std::string& path)
	{
		std::string temporary = path + ".new";
		int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		if (fd < 0)
			return errno_to_status(errno);
		void* memory = MAP_FAILED;
		if (ftruncate(fd, sizeof(Table)) == 0)
			memory = mmap(NULL, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		status_t status = memory != MAP_FAILED ? B_OK : errno_to_status(errno);
		close(fd);
		if (status != B_OK) {
			unlink(temporary.c_str());
			return status;
		}
		Table* table = static_cast<Table*>(memory);
		if (fTable != NULL)
			memcpy(table->entries, fTable->entries, sizeof(table->entries));
		table->header.team = getpid();
		table->header.capacity = kCapacity;
		table->header.startTime = StartTime(getpid(), -1);
		ProgramOf(getpid(), &table->header.programDevice, &table->header.programInode);
		memcpy(table->header.magic, kMagic, sizeof(kMagic));
		if (rename(temporary.c_str(), path.c_str()) != 0) {
			status = errno_to_status(errno);
			munmap(table, sizeof(Table));
			unlink(temporary.c_str());
			return status;
		}
		if (fTable != NULL) {
			munmap(fTable, sizeof(Table));
			unlink(fPath.c_str());
		}
		fTable = table;
		fPath = path;
		fTeam = getpid();
		return B_OK;
	}

	std::mutex fLock;
	Table* fTable = NULL;
	std::string fPath;
	team_id fTeam = -1;
	uint32 fUsed = 0;
	bool fMainNamed = false;
	bool fClosed = false;
	char fForkedName[B_OS_NAME_LENGTH] = "";
};

// Reads another team's table, checking it really is that team's.
std::vector<NamedThread> ForeignThreads(team_id team)
{
	std::vector<NamedThread> threads;
	std::string folder;
	if (runtime_subdirectory("threads", &folder, false) != B_OK)
		return threads;
	int fd = open(TablePath(folder, team).c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return threads;
	struct stat st;
	void* memory = MAP_FAILED;
	if (fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(Table))
		memory = mmap(NULL, sizeof(Table), PROT_READ, MAP_SHARED, fd, 0);
	close(fd);
	if (memory == MAP_FAILED)
		return threads;
	const Table* table = static_cast<const Table*>(memory);
	uint64 device = 0, inode = 0;
	if (memcmp(table->header.magic, kMagic, sizeof(kMagic)) == 0
		&& table->header.team == team && table->header.capacity == kCapacity
		&& table->header.startTime == StartTime(team, -1)
		&& ProgramOf(team, &device, &inode) && table->header.programDevice == device
		&& table->header.programInode == inode) {
		CollectEntries(*table, &threads);
	}
	munmap(memory, sizeof(Table));
	return threads;
}

thread_id gForkingThread = -1;

void PrepareFork()
{
	OwnTable::Get().BeforeFork();
	gForkingThread = current_thread_id();
}

void ParentAfterFork()
{
	OwnTable::Get().ParentAfterFork();
}

void ChildAfterFork()
{
	OwnTable::Get().ChildAfterFork(gForkingThread);
}

// Forks are followed from the start; the table goes when the team ends
// normally. The table's object is made here, before any thread can be
// making it while another forks: the child's handler could never get it.
struct TableLifetime {
	TableLifetime()
	{
		OwnTable::Get();
		pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
	}
	~TableLifetime() { OwnTable::Get().Close(); }
} gTableLifetime;

} // namespace

status_t name_thread(thread_id thread, const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	status_t status = OwnTable::Get().Set(thread, name, NULL);
	set_kernel_thread_name(thread, name);
	return status;
}

status_t set_named_priority(thread_id thread, int32 priority)
{
	return OwnTable::Get().Set(thread, NULL, &priority);
}

void forget_thread(thread_id thread)
{
	OwnTable::Get().Forget(thread);
}

std::vector<NamedThread> named_threads(team_id team)
{
	if (team == getpid())
		return OwnTable::Get().Read();
	return ForeignThreads(team);
}

} // namespace be::kernel
