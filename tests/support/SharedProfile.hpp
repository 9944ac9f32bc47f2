#pragma once

// Reading the shared printer-defaults object in tests: one group at a time,
// as the code under test leaves it selected.
#include "platform/printer/XpDefaults.hpp"

#include <string>
#include <vector>

namespace testfiles {

inline Config& sharedGroup(const char* group) {
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup(group);
    return *p;
}
inline String sharedValue(const char* group, const String& key) { return sharedGroup(group).ReadKey(key); }
inline bool sharedHasKey(const char* group, const String& key) { return sharedGroup(group).HasKey(key); }

}  // namespace testfiles
