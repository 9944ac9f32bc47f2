/* The build stamp of libkestrel. Usable from C and C++:
 *
 *     #include <kestrel/version.h>
 *     cc prog.c $(pkg-config --cflags --libs kestrel)
 */
#ifndef KESTREL_VERSION_H
#define KESTREL_VERSION_H

#ifdef __cplusplus
extern "C" {
#endif

/* 51 bytes, the fields back to back; the byte offset of each field is given
 * on its left. */
typedef struct VersionRecord {
    /*  0 */ char time[20];  /* "hh:mm:ss", NUL-terminated */
    /* 20 */ char date[20];  /* "Mmm dd yyyy", NUL-terminated */
    /* 40 */ char update[5]; /* three digits, NUL-terminated */
    /* 45 */ char minor;     /* one lower-case letter, not terminated */
    /* 46 */ char build[5];  /* four digits, NUL-terminated */
} VersionRecord;

#define KESTREL_VERSION_RECORD_SIZE 51u

/* A new record on every call; the caller owns it and frees it with
 * FreeVersionInfo. */
VersionRecord* GetVersionInfo(void);

/* Frees a record answered by GetVersionInfo; NULL is ignored. */
void FreeVersionInfo(VersionRecord* record);

#ifdef __cplusplus
}
#endif

#endif
