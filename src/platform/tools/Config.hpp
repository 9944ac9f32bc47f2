#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Line ends a Config writes its file with.
enum class ConfigLineEnd { LF, CRLF };

// An INI-style profile: named groups ("[name]" lines) of ordered
// "key=value" lines, read whole when constructed and kept in memory.
//
// Every line of the file is kept as it stood - comments (lines starting with
// ';' or '#'), blank lines, lines before the first group, unknown groups and
// keys, their order - and written back byte for byte unless an operation
// changed it. Only the lines an operation touches are rewritten (as
// "key=value"); a new key goes after the last key of its group, a new group
// at the end of the file.
//
// Group names and keys are compared exactly (letter case counts). Blanks
// around a key and around a value are not part of them. When a file holds a
// group twice, the operations act on its first occurrence (DeleteGroup
// removes all of them); a key held twice in a group reads as its first line
// and DeleteKey removes every line of it.
//
// Writing (Flush, destruction) happens only when something changed. It goes
// through a temporary file in the same directory that is flushed to disk and
// renamed over the old file, so a crash or a full disk never leaves a torn
// file: a failed write leaves the old file as it was, keeps the changes in
// memory, answers false and says why on standard error. A file that exists
// but could not be read, or that is read-only, is never written over.
class KESTREL_EXPORT Config {
public:
    // Reads path; a missing file reads as an empty profile that the first
    // write creates.
    explicit Config(const String& path);
    // Writes pending changes (see Flush).
    virtual ~Config();

    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    const String& GetPathName() const { return m_path; }
    // True when the file existed and was read; false when it was missing or
    // could not be read (see IsReadFailed).
    bool WasRead() const { return m_read; }
    // True when the file exists but could not be read; such a profile keeps
    // its edits in memory only and never writes over the file.
    bool IsReadFailed() const { return m_readFailed; }

    // Groups
    void SetGroup(const String& name) {
        if (name != m_group) m_keysValid = false;
        m_group = name;
    }
    const String& GetGroup() const { return m_group; }
    bool HasGroup(const String& name) const;
    // Distinct group names in file order.
    std::uint16_t GetGroupCount() const;
    String GetGroupName(std::uint16_t index) const;
    void DeleteGroup(const String& name);

    // Keys of the selected group. A missing group reads as empty and is
    // created by the first WriteKey.
    String ReadKey(const String& key) const;
    String ReadKey(const String& key, const String& defaultValue) const;
    bool HasKey(const String& key) const;
    std::uint16_t GetKeyCount() const;
    // Name and value of the key at index (file order); empty past the end.
    String GetKeyName(std::uint16_t index) const;
    String ReadKey(std::uint16_t index) const;
    // Replaces the key's value in place, or adds the key at the end of the
    // group. Writing the value a key already has changes nothing. Answers
    // false, changing nothing, for what a line of the file cannot hold: an
    // empty key, a key with '=', a line end, blanks at either end or a
    // leading '[', ';' or '#', a value with a line end, or a new group whose
    // name holds ']' or a line end or has blanks at either end.
    bool WriteKey(const String& key, const String& value);
    static bool IsValidKey(const String& key);
    // Removes the key; the keys after it move down one index.
    void DeleteKey(const String& key);

    // The line end new lines get. A file read from disk keeps each line's
    // own line end, and new lines get the line end of its first line; a new
    // file uses LF. Setting a line end turns every line to it (marking the
    // profile changed when that changes a line).
    void SetLineEnd(ConfigLineEnd lineEnd);
    ConfigLineEnd GetLineEnd() const { return m_lineEnd; }

    // True when there are changes not yet written.
    bool IsModified() const { return m_modified; }
    // Writes pending changes now. True when the file on disk holds every
    // change afterwards (also when there was nothing to write); false, with
    // a line on standard error, when the write failed.
    bool Flush();

private:
    struct Line {
        String text;       // the line as read (or as made), without its line end
        String eol;        // its line end: "\n", "\r\n", or empty for a last line without one
        String key;        // for key lines: the key; else empty
        String value;      // for key lines: the value
        String group;      // for group lines: the group name
        bool isKey = false;
        bool isGroup = false;
    };

    void load();
    static Line parseLine(const String& text);
    // The lines of the first occurrence of the group: header is the index of
    // its "[name]" line, end the index after its last line. False when the
    // file has no such group.
    bool findGroup(const String& name, std::size_t& header, std::size_t& end) const;
    // Indices of the key lines of the selected group, in file order (kept
    // until the group or the lines change, so walking a group by index is
    // linear).
    const std::vector<std::size_t>& keyLines() const;
    // The distinct group names, in file order.
    std::vector<const String*> groupNames() const;
    void linesChanged() { m_keysValid = false; }
    std::size_t findKey(const String& key) const;  // index of the first line, or NotFound
    const String& newLineEnd() const;
    void appendLine(Line line);
    bool write();
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    String m_path;
    String m_group;
    std::vector<Line> m_lines;
    ConfigLineEnd m_lineEnd = ConfigLineEnd::LF;
    mutable std::vector<std::size_t> m_keys;
    mutable bool m_keysValid = false;
    bool m_read = false;
    bool m_readFailed = false;
    bool m_modified = false;
};
