#pragma once

#include "platform/tools/Export.hpp"

#include <cstddef>

// The build stamp handed to loaders: 51 bytes, the fields back to back.
struct VersionRecord {
    char time[20];    // "hh:mm:ss", NUL-terminated
    char date[20];    // "Mmm dd yyyy", NUL-terminated
    char update[5];   // three digits, NUL-terminated
    char minor;       // one lower-case letter, not terminated
    char build[5];    // four digits, NUL-terminated
};
static_assert(sizeof(VersionRecord) == 51);
static_assert(offsetof(VersionRecord, date) == 20);
static_assert(offsetof(VersionRecord, update) == 40);
static_assert(offsetof(VersionRecord, minor) == 45);
static_assert(offsetof(VersionRecord, build) == 46);

// Allocates (operator new) and fills a new record on every call; the caller
// owns it and frees it with operator delete or FreeVersionInfo.
extern "C" KESTREL_EXPORT VersionRecord* GetVersionInfo();
// Frees a record of GetVersionInfo (null is ignored), for callers in C,
// which cannot reach operator delete.
extern "C" KESTREL_EXPORT void FreeVersionInfo(VersionRecord* record);
