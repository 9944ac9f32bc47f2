#include "common/Version.hpp"

#include <cstring>
#include <new>

namespace {
// The build stamp, fixed when this file is compiled.
constexpr char kUpdate[] = "569";
constexpr char kMinor = 'a';
constexpr char kBuild[] = "0569";
constexpr char kTime[] = __TIME__;  // "hh:mm:ss"
constexpr char kDate[] = __DATE__;  // "Mmm dd yyyy", the day blank-padded
static_assert(sizeof(kUpdate) == 4 && sizeof(kBuild) == 5 && sizeof(kTime) == 9 && sizeof(kDate) == 12);
}  // namespace

extern "C" VersionRecord* GetVersionInfo() {
    auto* record = static_cast<VersionRecord*>(::operator new(sizeof(VersionRecord)));
    std::memcpy(record->update, kUpdate, sizeof kUpdate);
    std::memcpy(record->date, kDate, sizeof kDate);
    if (record->date[4] == ' ') record->date[4] = '0';  // "Dec 05 2026", two digits as the form asks
    std::memcpy(record->time, kTime, sizeof kTime);
    record->minor = kMinor;
    std::memcpy(record->build, kBuild, sizeof kBuild);
    return record;
}

extern "C" void FreeVersionInfo(VersionRecord* record) { ::operator delete(record); }
