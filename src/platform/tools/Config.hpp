#pragma once

#include "platform/tools/ConfigFile.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
// Writing (Flush, destruction) happens only when something changed, and
// goes through ConfigFile: under a lock against other savers the file is
// read again, and when it changed on disk since this object read it (its
// device, inode, size, modification time or content differ), the edits made
// through this object are applied again, in their order, to what the file
// holds now, so that neither side's change is dropped; for one key the last
// save wins. The file is then replaced through a temporary file, or written
// in place where a replacement could not keep its owner, group or mode (see
// ConfigFile); its links are followed, dangling ones too. A failed write
// leaves the old file as it was, keeps the changes in memory, answers false
// and says why on standard error (GetError). A file that cannot be read - a
// FIFO, a device, a directory, a file larger than ConfigFile::MaxSize or
// holding NUL bytes - reads as empty, is reported, and is never written
// over while it cannot be read. A UTF-8 byte order mark at the start is
// kept and not part of the first line.
//
// A key is found by its name without walking its group, and a key written
// after the last one is put in place without moving the rest of the file, so
// reading, writing and walking a group of many keys costs the same for each
// key whatever the group's size, also when the selected group changes
// between them.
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
    // True when the file exists but could not be read (or is no profile);
    // such a profile keeps its edits in memory and never writes over the
    // file while it cannot be read.
    bool IsReadFailed() const { return m_readFailed; }
    // Why the file could not be read, or why the last write failed; empty
    // when neither happened.
    const String& GetError() const { return m_error; }

    // Groups
    void SetGroup(const String& name) {
        if (name != m_group) m_blockKnown = false;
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
    // The line of the key (its first line) in the selected group, counted
    // from 1 over the lines as they stand in memory - the file's lines as
    // read while nothing was changed -; the group's "[name]" line for an
    // empty key; 0 when the group or the key is missing.
    std::size_t GetKeyLine(const String& key) const;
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
    // Removes each of the keys, as DeleteKey for each in turn does, but in
    // one pass over the group.
    void DeleteKeys(const std::vector<String>& keys);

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
    // The bytes a write would put in the file now, when the file has not
    // changed on disk since it was read: the lines held here with their
    // line ends. For showing a change without making it.
    std::string PendingContent() const { return serialize(); }
    // Forgets the changes not yet written (they stay in memory); the
    // destructor then writes nothing.
    void Discard() {
        m_modified = false;
        m_edits.clear();
    }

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

    // One edit made through this object, kept until it is written so that
    // it can be made again on what another saver wrote meanwhile.
    struct Edit {
        enum class Kind { WriteKey, DeleteKey, DeleteGroup, LineEnd } kind;
        String group;
        String key;
        String value;
        ConfigLineEnd lineEnd = ConfigLineEnd::LF;
    };

    // The lines before the first group, or one group's "[name]" line with
    // the lines up to the next group. An edit moves only the lines of its
    // own block, so a key written into one group does not shift the rest of
    // the file.
    struct Block {
        std::vector<Line> lines;  // of a group: lines[0] is its "[name]" line
        // The key index, made when the block is first asked for a key and
        // kept across group switches: the positions in lines of its key
        // lines in file order, and each key's first line. Appending a key
        // after the last one and deleting the last key keep it; any other
        // change to the block's lines drops it until the next question.
        mutable std::vector<std::size_t> keys;
        mutable std::unordered_map<String, std::size_t> first;
        mutable bool indexed = false;
        mutable bool duplicateKeys = false;  // a key stands on more than one line
    };

    void load();
    // Replaces the lines by those of data (a file's whole content).
    void parse(const std::string& data);
    std::string serialize() const;
    static Line parseLine(const String& text);
    // The edits themselves on the selected group; true when a line changed.
    bool applyWriteKey(const String& key, const String& stored);
    bool applyDeleteKey(const String& key);
    bool applyDeleteKeys(const std::vector<String>& keys);
    bool applyDeleteGroup(const String& name);
    bool applyLineEnd(ConfigLineEnd lineEnd);
    void record(Edit edit);
    // Parses data and makes this object's edits again on it.
    void reapplyEdits(const std::string& data);
    // The block of the first occurrence of a group, or null when the file
    // has no such group.
    Block* findGroup(const String& name) const;
    // The block of the selected group (remembered until the group or the
    // blocks change), or null.
    Block* selectedBlock() const;
    // The block's key index, made now when it is not kept.
    static const Block& indexed(const Block& block);
    void blocksChanged() {
        m_groupsIndexed = false;
        m_blockKnown = false;
    }
    void indexGroups() const;
    // Position in the selected group's block of the key's first line, or
    // NotFound (also when there is no such group).
    std::size_t findKey(const String& key) const;
    // The file's last line, or null for an empty file.
    Line* lastLine();
    bool firstLineEndsInCRLF() const;
    const String& newLineEnd() const;
    void appendLine(Line line);
    bool write();
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    String m_path;
    String m_group;
    std::vector<Block> m_blocks = std::vector<Block>(1);  // [0]: the lines before the first group
    ConfigLineEnd m_lineEnd = ConfigLineEnd::LF;
    // Each distinct group name's first block, and those blocks in file
    // order; remade when blocks come or go.
    mutable std::unordered_map<String, std::size_t> m_groupBlocks;
    mutable std::vector<std::size_t> m_groupOrder;
    mutable bool m_groupsIndexed = false;
    mutable std::size_t m_selectedBlock = NotFound;  // of m_group, when m_blockKnown
    mutable bool m_blockKnown = false;
    std::vector<Edit> m_edits;        // made since the file was last read or written
    ConfigFileIdentity m_identity;    // of the file as last read or written
    std::size_t m_contentHash = 0;    // of its content then
    bool m_bom = false;               // the file starts with a UTF-8 byte order mark
    String m_error;
    bool m_read = false;
    bool m_readFailed = false;
    bool m_modified = false;
    bool m_writeFailed = false;       // the last write failed and nothing changed since
};
