#pragma once

#include "platform/tools/String.hpp"

// A header line of an AFM file cut into its key (first) and value (second).
struct StringPair {
    StringPair(const String& key, const String& value) : first(key), second(value) {}
    String first;
    String second;
};
