// ShapingProgress.h - the progress of one folder's shaping, shown only when
// it takes long: a small window of its own, with a status bar that names
// the folder and counts the entries moved, made half a second into the
// work and gone when the folder is done.
#ifndef SHAPING_PROGRESS_H
#define SHAPING_PROGRESS_H

#include <OS.h>
#include <String.h>

#include <atomic>

class ShapingProgress {
public:
	// folder_path: the folder being shaped, for its name and its count.
	explicit ShapingProgress(const char* folder_path);
	// The folder is done: the window, if it came, goes.
	~ShapingProgress();

	// Called by the shaping, on its own thread, for every entry moved.
	void EntryMoved() { moved++; }

private:
	ShapingProgress(const ShapingProgress&);
	ShapingProgress& operator=(const ShapingProgress&);

	static status_t Watch(void* data);
	void ShowUntilDone();

	BString folder_path;
	std::atomic<int32> moved;
	sem_id done;
	thread_id watcher;
};

#endif // SHAPING_PROGRESS_H
