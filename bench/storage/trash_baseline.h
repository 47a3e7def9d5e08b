/* The plain C baseline of the trash benchmark. */
#ifndef BENCH_STORAGE_TRASH_BASELINE_H
#define BENCH_STORAGE_TRASH_BASELINE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Moves folder/name into trash (which has files/ and info/); 0 or -1. */
int plain_trash(const char* trash, const char* folder, const char* name);

#ifdef __cplusplus
}
#endif

#endif
