#pragma once

#include "platform/printer/PPDParser.hpp"

#include <string_view>
#include <vector>

using ULONG = unsigned long;

// The chosen value of every key of one PPD for one printer or job. A new
// context (and one given a new parser) holds every key at the file's
// default; an option (a user-interface key) whose file names no default
// starts at its first choice. The context does not own its parser.
class PPDContext {
public:
    explicit PPDContext(const PPDParser* parser = nullptr);

    // Drops every choice and starts again from the defaults of parser (which
    // may be null: an empty context).
    void setParser(const PPDParser* parser);
    const PPDParser* getParser() const { return m_pParser; }

    // The key's current value, or null when it has none (or the key is not
    // one of this parser's).
    const PPDValue* getValue(const PPDKey* key) const;

    // Makes value the key's current value; null clears the key. With
    // checkConstraints false the value is set whatever the constraints say;
    // with true it is set only when checkConstraints allows it. A value that
    // is not one of the key's is refused. Answers the key's value after the
    // call.
    const PPDValue* setValue(const PPDKey* key, const PPDValue* value, bool checkConstraints = false);

    // False when the PPD's constraints forbid value for key together with
    // the current values of the other keys. Clearing (a null value) is
    // always allowed.
    bool checkConstraints(const PPDKey* key, const PPDValue* value) const;

    // Every current value (and every default that was cleared) in a new
    // buffer allocated with new char[]: the caller frees it with delete[].
    // Null, with length 0, when the context has no parser or nothing to
    // store. The layout: records "Key:Option" for a value and "Key" for a key
    // without one, each ended by a NUL byte; a value that its option does not
    // name (the second of two lines without option) is "Key:Option:N", N
    // its position among the key's values.
    char* getStreamableBuffer(ULONG& length) const;

    // Restores the values of a buffer made by getStreamableBuffer: the
    // context goes back to the defaults and every record of the buffer is
    // applied. Records naming keys or options this parser lacks are
    // skipped. False when there is no parser or no data.
    bool rebuildFromStreamBuffer(const char* data, ULONG length);

private:
    // The value a key starts at.
    static const PPDValue* startValue(const PPDKey* key);
    // The value of key that a record's text after "Key:" names, or null.
    static const PPDValue* findRecorded(const PPDKey* key, std::string_view text);
    bool ownsValue(const PPDKey* key, const PPDValue* value) const;

    const PPDParser* m_pParser = nullptr;
    // Indexed by the key's position in the parser.
    std::vector<const PPDValue*> m_aValues;
};
