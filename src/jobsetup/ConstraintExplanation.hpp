#pragma once

#include "platform/printer/PPDContext.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>

#include <vector>

// Why the PPD's constraints refuse values: the choices of other keys that
// forbid them, in the texts of the PPD, so that a list can say why a value
// is missing instead of the value silently disappearing.
//
// The reasons are found through PPDContext::checkConstraints itself: a
// current choice of another key forbids the value when the value is refused
// in a context that holds that choice alone. So the explanation follows
// whatever rules the context applies.
class ConstraintExplanation {
public:
    // One reason: the other key, its current value, and the values of the
    // explained key that this choice forbids (in the key's order).
    struct Reason {
        const PPDKey* otherKey = nullptr;
        const PPDValue* otherValue = nullptr;
        std::vector<const PPDValue*> refused;
    };

    // The values of key that the context refuses, grouped by the first
    // current choice of another key that forbids each. A value that no
    // single choice forbids (only several together) is grouped under a
    // null other key.
    static std::vector<Reason> Explain(const PPDContext& context, const PPDKey* key);

    // The text number of one reason's line (4005, or 4006 without an other
    // key) and the values for its "%s" placeholders, in the texts of the PPD.
    static std::uint32_t TextId(const Reason& reason);
    static std::vector<String> TextArgs(const Reason& reason);

    // The reason that refuses value, or null when value is not refused.
    static const Reason* Find(const std::vector<Reason>& reasons, const PPDValue* value);

    // The reasons as lines of text 4005 ("Not offered while %s is %s: %s"),
    // one line per forbidding choice; empty when nothing is refused.
    static String Describe(const PPDContext& context, const PPDKey* key);
};
