#include "platform/printer/PPDContext.hpp"

#include <charconv>
#include <cstring>
#include <string>

namespace {

// A constraint without an option applies to every option of its key except
// these, which switch the feature off.
bool isOff(const PPDValue* value) {
    const String& o = value->getOption();
    return o == "None" || o == "False" || o == "Off";
}

// Does the constraint side (option, or any "on" option when null) cover
// value?
bool covers(const PPDValue* option, const PPDValue* value) {
    return option ? option == value : !isOff(value);
}

}  // namespace

PPDContext::PPDContext(const PPDParser* parser) { setParser(parser); }

void PPDContext::setParser(const PPDParser* parser) {
    m_pParser = parser;
    m_aValues.clear();
    if (!parser)
        return;
    m_aValues.resize(static_cast<std::size_t>(parser->getKeyCount()), nullptr);
    for (int i = 0; i < parser->getKeyCount(); ++i)
        m_aValues[static_cast<std::size_t>(i)] = startValue(parser->getKey(i));
}

const PPDValue* PPDContext::startValue(const PPDKey* key) {
    // An option whose file names no default at all starts at its first
    // choice; one whose default names a choice it lacks starts at none.
    if (key->isUIKey() && key->getDefaultOption().IsEmpty() && !key->getDefaultValue())
        return key->getValue(0);
    return key->getDefaultValue();
}

bool PPDContext::ownsValue(const PPDKey* key, const PPDValue* value) const {
    if (!m_pParser || !m_pParser->hasKey(key))
        return false;
    if (!value)
        return true;
    int n = key->getValueCount();
    if (n == 0)
        return false;
    // Values sit in one array per key.
    const PPDValue* first = key->getValue(0);
    return value >= first && value <= key->getValue(n - 1);
}

const PPDValue* PPDContext::getValue(const PPDKey* key) const {
    if (!m_pParser || !m_pParser->hasKey(key))
        return nullptr;
    return m_aValues[static_cast<std::size_t>(key->getIndex())];
}

const PPDValue* PPDContext::setValue(const PPDKey* key, const PPDValue* value, bool checkConstraints) {
    if (!ownsValue(key, value))
        return getValue(key);
    if (checkConstraints && !this->checkConstraints(key, value))
        return getValue(key);
    m_aValues[static_cast<std::size_t>(key->getIndex())] = value;
    return value;
}

bool PPDContext::checkConstraints(const PPDKey* key, const PPDValue* value) const {
    if (!value || !m_pParser || !m_pParser->hasKey(key))
        return true;
    for (const PPDConstraint& c : m_pParser->getConstraints()) {
        for (int dir = 0; dir < 2; ++dir) {
            const PPDKey* mine = dir == 0 ? c.m_pKey1 : c.m_pKey2;
            const PPDValue* myOption = dir == 0 ? c.m_pOption1 : c.m_pOption2;
            const PPDKey* other = dir == 0 ? c.m_pKey2 : c.m_pKey1;
            const PPDValue* otherOption = dir == 0 ? c.m_pOption2 : c.m_pOption1;
            if (mine != key || other == key || !covers(myOption, value))
                continue;
            const PPDValue* current = getValue(other);
            if (current && covers(otherOption, current))
                return false;
        }
    }
    return true;
}

char* PPDContext::getStreamableBuffer(ULONG& length) const {
    length = 0;
    if (!m_pParser)
        return nullptr;
    std::string out;
    for (int i = 0; i < m_pParser->getKeyCount(); ++i) {
        const PPDKey* key = m_pParser->getKey(i);
        const PPDValue* value = m_aValues[static_cast<std::size_t>(i)];
        // Keys that start without a value and have none are restored by
        // the start: nothing to store.
        if (!value && !startValue(key))
            continue;
        out += key->getName().view();
        if (value) {
            out += ':';
            out += value->getOption().view();
            // A value that its option does not find (the second of two
            // lines without option) is named by its position as well.
            if (key->getValue(value->getOption()) != value) {
                out += ':';
                out += std::to_string(value - key->getValue(0));
            }
        }
        out += '\0';
    }
    if (out.empty())
        return nullptr;
    char* buffer = new char[out.size()];
    std::memcpy(buffer, out.data(), out.size());
    length = static_cast<ULONG>(out.size());
    return buffer;
}

bool PPDContext::rebuildFromStreamBuffer(const char* data, ULONG length) {
    if (!m_pParser || !data)
        return false;
    setParser(m_pParser);
    std::string_view all(data, length);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\0', pos);
        // A record without its NUL was cut off: "PageSize:Le" or a bare
        // "PageSize" would restore the wrong thing, so it is dropped.
        if (end == std::string_view::npos)
            break;
        std::string_view record = all.substr(pos, end - pos);
        pos = end + 1;
        std::size_t colon = record.find(':');
        const PPDKey* key = m_pParser->getKey(String(record.substr(0, colon)));
        if (!key)
            continue;
        if (colon == std::string_view::npos) {
            m_aValues[static_cast<std::size_t>(key->getIndex())] = nullptr;
            continue;
        }
        if (const PPDValue* value = findRecorded(key, record.substr(colon + 1)))
            m_aValues[static_cast<std::size_t>(key->getIndex())] = value;
    }
    return true;
}

const PPDValue* PPDContext::findRecorded(const PPDKey* key, std::string_view text) {
    // "Option", or "Option:Position" (an option keyword holds no colon).
    std::size_t colon = text.find(':');
    String option(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        int at = -1;
        std::string_view digits = text.substr(colon + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), at);
        const PPDValue* value = ec == std::errc() && end == digits.data() + digits.size() ? key->getValue(at) : nullptr;
        if (value && value->getOption() == option)
            return value;
    }
    return key->getValue(option);
}
