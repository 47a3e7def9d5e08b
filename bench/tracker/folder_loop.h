/* The plain C baseline of the folder-opening benchmark. */
#ifndef BENCH_TRACKER_FOLDER_LOOP_H
#define BENCH_TRACKER_FOLDER_LOOP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reads every entry of the folder, its lstat and the two attributes the
 * Tracker reads (the stored place and the large icon); the number of
 * entries, or -1. */
long read_folder_plainly(const char* folder);

#ifdef __cplusplus
}
#endif

#endif
