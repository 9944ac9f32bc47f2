/*
 * Finds out which current choices of other keys keep values of one key from being offered, and
 * words the result. Explain asks the real context about each value and, for a refused one, has a
 * second, emptied context tested with one choice at a time. The grouped reasons then pass through
 * TextId and TextArgs into the lines Describe joins. Reasons hold pointers to the parser's keys
 * and values, not copies.
 */
#include "jobsetup/ConstraintExplanation.hpp"

#include "common/XpResId.hpp"
#include "jobsetup/PPDTexts.hpp"

namespace {

enum : std::uint32_t { STR_NOT_OFFERED = 4005, STR_NOT_OFFERED_TOGETHER = 4006 };

// The first current choice of another key that forbids value on its own.
// scratch holds no value at all; each choice is tried in it alone, so a
// value that two choices forbid is put down to the first of them.
const PPDKey* findForbiddingKey(const PPDContext& context, PPDContext& scratch, const PPDKey* key,
                                const PPDValue* value) {
    const PPDParser* parser = context.getParser();
    for (int i = 0; i < parser->getKeyCount(); ++i) {
        const PPDKey* other = parser->getKey(i);
        const PPDValue* current = context.getValue(other);
        // A key without a current value has nothing to forbid with, and the explained key cannot
        // be its own reason.
        if (other == key || !current)
            continue;
        scratch.setValue(other, current, false);
        bool allowed = scratch.checkConstraints(key, value);
        // Cleared before the early return as well, so scratch is blank again for the next key and
        // the next refused value.
        scratch.setValue(other, nullptr, false);
        if (!allowed)
            return other;
    }
    return nullptr;
}

}  // namespace

std::vector<ConstraintExplanation::Reason> ConstraintExplanation::Explain(const PPDContext& context,
                                                                          const PPDKey* key) {
    std::vector<Reason> reasons;
    if (!key || !context.getParser())
        return reasons;
    // findForbiddingKey needs a context without choices, so each key is cleared first; a value
    // left here would be blamed on whichever choice is tried beside it.
    PPDContext scratch(context.getParser());
    const PPDParser* parser = context.getParser();
    for (int i = 0; i < parser->getKeyCount(); ++i)
        scratch.setValue(parser->getKey(i), nullptr, false);
    for (int i = 0; i < key->getValueCount(); ++i) {
        const PPDValue* value = key->getValue(i);
        if (context.checkConstraints(key, value))
            continue;
        const PPDKey* other = findForbiddingKey(context, scratch, key, value);
        const PPDValue* otherValue = other ? context.getValue(other) : nullptr;
        // Groups keep the order of their first refused value: if A, B and C are refused by X, Y
        // and X, the result is X with A and C, then Y with B.
        auto it = reasons.begin();
        while (it != reasons.end() && !(it->otherKey == other && it->otherValue == otherValue))
            ++it;
        // insert may move the vector's storage, so the iterator is taken from its result.
        if (it == reasons.end())
            it = reasons.insert(reasons.end(), Reason{other, otherValue, {}});
        it->refused.push_back(value);
    }
    return reasons;
}

// Must stay in step with TextArgs: 4005 goes with three arguments, 4006 with one.
std::uint32_t ConstraintExplanation::TextId(const Reason& reason) {
    return reason.otherKey ? STR_NOT_OFFERED : STR_NOT_OFFERED_TOGETHER;
}

std::vector<String> ConstraintExplanation::TextArgs(const Reason& reason) {
    String values;
    for (const PPDValue* value : reason.refused) {
        if (!values.IsEmpty())
            values += ", ";
        values += PPDValueText(*value);
    }
    if (!reason.otherKey)
        return {values};
    // A reason from Explain that has an other key also has its value, because keys without one
    // were skipped in the search.
    return {PPDKeyText(*reason.otherKey), PPDValueText(*reason.otherValue), values};
}

// Compares addresses, not texts. The result points into reasons and is valid only while that
// vector is unchanged.
const ConstraintExplanation::Reason* ConstraintExplanation::Find(const std::vector<Reason>& reasons,
                                                                 const PPDValue* value) {
    for (const Reason& reason : reasons)
        for (const PPDValue* refused : reason.refused)
            if (refused == value)
                return &reason;
    return nullptr;
}

String ConstraintExplanation::Describe(const PPDContext& context, const PPDKey* key) {
    String text;
    for (const Reason& reason : Explain(context, key)) {
        String line = XpResString(TextId(reason)).Format(TextArgs(reason));
        if (!text.IsEmpty())
            text += "\n";
        text += line;
    }
    return text;
}
