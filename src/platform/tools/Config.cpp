/*
 * Holds a profile as blocks of lines, keeping the original text beside the parsed key and value so
 * that untouched lines go back as they were. Lookups use two kinds of index built on demand, one
 * of group names and one of keys per block, which an edit must keep right or drop. The public
 * edits call an apply function and, when it reports a change, record the edit. Flush then locks
 * the file, reads it again, replays the recorded edits if it differs, and writes the joined lines.
 */
#include "platform/tools/Config.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const String kLF("\n");
const String kCRLF("\r\n");

const std::string kBom("\xEF\xBB\xBF");

std::size_t contentHash(const std::string& data) { return std::hash<std::string_view>()(data); }

// A line end that a line added after this one needs first: none, or the
// lone CR that ends a file whose last line lost its LF.
bool lacksLineEnd(const String& eol) { return eol.IsEmpty() || eol == "\r"; }

}  // namespace

Config::Config(const String& path) : m_path(path) {
    load();
}

Config::~Config() {
    // After a failed write with no edit since, the destructor does not try again; record clears
    // the flag, so a later edit gets one more attempt.
    if (m_modified && !m_writeFailed) Flush();
}

void Config::load() {
    if (m_path.IsEmpty()) return;
    ConfigFileContent c = ConfigFile::Read(m_path);
    m_identity = c.identity;
    if (!c.IsReadable()) {
        m_readFailed = true;
        m_error = c.error;
        std::fprintf(stderr, "kestrel: the profile %s cannot be used (%s); it is not written over\n",
                     m_path.GetBuffer(), m_error.GetBuffer());
        // Returns before parse: the one empty block from the member initializer stays, so the
        // profile reads as empty but can still take edits.
        return;
    }
    m_read = c.identity.exists;
    m_contentHash = contentHash(c.data);
    parse(c.data);
    if (firstLineEndsInCRLF()) m_lineEnd = ConfigLineEnd::CRLF;
}

void Config::parse(const std::string& data) {
    m_blocks.clear();
    // Block 0 must exist even for empty data, since indexGroups starts at block 1 and
    // applyDeleteGroup erases from begin() + 1.
    m_blocks.emplace_back();
    blocksChanged();
    std::string_view rest(data);
    m_bom = rest.substr(0, kBom.size()) == kBom;
    if (m_bom) rest.remove_prefix(kBom.size());
    // "a=1\r\nb=2\r" gives "a=1" with CR LF and "b=2" with a lone CR. Data ending in LF adds no
    // empty line after it, so serialize gives the same bytes back.
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        std::string_view text = rest.substr(0, nl);
        String eol;
        if (nl != std::string_view::npos) eol = kLF;
        // CR LF, or a CR that ends the file: a line end, not part of a value.
        if (!text.empty() && text.back() == '\r' && (nl != std::string_view::npos || text.size() == rest.size())) {
            text.remove_suffix(1);
            eol = nl != std::string_view::npos ? kCRLF : String("\r");
        }
        Line line = parseLine(String(text));
        line.eol = eol;
        // The group line opens its block before it is stored, which makes it lines.front(); lines
        // read before the first group land in block 0.
        if (line.isGroup) m_blocks.emplace_back();
        m_blocks.back().lines.push_back(std::move(line));
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
}

std::string Config::serialize() const {
    std::string data = m_bom ? kBom : std::string();
    for (const Block& b : m_blocks) {
        for (const Line& l : b.lines) {
            // The output comes from text and eol, not from key and value, so an edit that sets
            // value must set text as well or it would be lost on disk.
            data += l.text.str();
            data += l.eol.str();
        }
    }
    return data;
}

Config::Line Config::parseLine(const String& text) {
    Line line;
    line.text = text;
    std::string_view s = text.view();
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    if (b == s.size() || s[b] == ';' || s[b] == '#') return line;
    if (s[b] == '[') {
        std::size_t close = s.find(']', b + 1);
        // "[a=1" without a closing bracket is neither group nor key but is still kept as a plain
        // line. The first ']' ends the name, so "[a]b]" names group "a".
        if (close != std::string_view::npos) {
            line.isGroup = true;
            line.group = TrimBlanks(s.substr(b + 1, close - b - 1));
        }
        return line;
    }
    std::size_t eq = s.find('=', b);
    if (eq == std::string_view::npos) return line;
    String key = TrimBlanks(s.substr(b, eq - b));
    if (key.IsEmpty()) return line;
    line.isKey = true;
    line.key = key;
    line.value = TrimBlanks(s.substr(eq + 1));
    return line;
}

void Config::indexGroups() const {
    if (m_groupsIndexed) return;
    m_groupBlocks.clear();
    m_groupOrder.clear();
    // Block 0 holds the lines before the first group and is no group.
    for (std::size_t i = 1; i < m_blocks.size(); ++i) {
        // emplace fails for a name already in the map, so a repeated group keeps its first block
        // and is counted once. front() is valid because parse and appendLine start these blocks
        // with their group line.
        if (m_groupBlocks.emplace(m_blocks[i].lines.front().group, i).second) m_groupOrder.push_back(i);
    }
    m_groupsIndexed = true;
}

Config::Block* Config::findGroup(const String& name) const {
    indexGroups();
    auto it = m_groupBlocks.find(name);
    return it == m_groupBlocks.end() ? nullptr : const_cast<Block*>(&m_blocks[it->second]);
}

Config::Block* Config::selectedBlock() const {
    if (!m_blockKnown) {
        indexGroups();
        auto it = m_groupBlocks.find(m_group);
        // A miss is remembered too, so repeated questions about a missing group cost no further
        // lookup. A position is kept, not a pointer, and it holds until blocksChanged or until
        // SetGroup gets another name.
        m_selectedBlock = it == m_groupBlocks.end() ? NotFound : it->second;
        m_blockKnown = true;
    }
    return m_selectedBlock == NotFound ? nullptr : const_cast<Block*>(&m_blocks[m_selectedBlock]);
}

const Config::Block& Config::indexed(const Block& block) {
    if (block.indexed) return block;
    block.keys.clear();
    block.first.clear();
    for (std::size_t i = 1; i < block.lines.size(); ++i) {
        const Line& l = block.lines[i];
        if (!l.isKey) continue;
        block.keys.push_back(i);
        // emplace keeps the first position. For lines a, b, a after the header, keys is {1, 2, 3}
        // and first is {a:1, b:2}; three against two sets duplicateKeys.
        block.first.emplace(l.key, i);
    }
    block.duplicateKeys = block.first.size() != block.keys.size();
    block.indexed = true;
    return block;
}

std::size_t Config::findKey(const String& key) const {
    const Block* b = selectedBlock();
    if (!b) return NotFound;
    const auto& first = indexed(*b).first;
    auto it = first.find(key);
    return it == first.end() ? NotFound : it->second;
}

bool Config::HasGroup(const String& name) const {
    return findGroup(name) != nullptr;
}

std::uint16_t Config::GetGroupCount() const {
    indexGroups();
    return static_cast<std::uint16_t>(std::min<std::size_t>(m_groupOrder.size(), UINT16_MAX));
}

String Config::GetGroupName(std::uint16_t index) const {
    indexGroups();
    return index < m_groupOrder.size() ? m_blocks[m_groupOrder[index]].lines.front().group : String();
}

void Config::DeleteGroup(const String& name) {
    if (applyDeleteGroup(name)) record({Edit::Kind::DeleteGroup, name, String(), String()});
}

bool Config::applyDeleteGroup(const String& name) {
    if (!findGroup(name)) return false;
    auto gone = std::remove_if(m_blocks.begin() + 1, m_blocks.end(),
                               [&](const Block& b) { return b.lines.front().group == name; });
    if (gone == m_blocks.end()) return false;
    m_blocks.erase(gone, m_blocks.end());
    blocksChanged();
    return true;
}

String Config::ReadKey(const String& key) const {
    std::size_t i = findKey(key);
    return i == NotFound ? String() : selectedBlock()->lines[i].value;
}

String Config::ReadKey(const String& key, const String& defaultValue) const {
    std::size_t i = findKey(key);
    return i == NotFound ? defaultValue : selectedBlock()->lines[i].value;
}

std::size_t Config::GetKeyLine(const String& key) const {
    const Block* b = selectedBlock();
    if (!b) return 0;
    std::size_t at = 0;
    if (!key.IsEmpty()) {
        at = findKey(key);
        if (at == NotFound) return 0;
    }
    std::size_t before = 0;
    for (const Block* other = m_blocks.data(); other != b; ++other) before += other->lines.size();
    return before + at + 1;
}

bool Config::HasKey(const String& key) const {
    return findKey(key) != NotFound;
}

std::uint16_t Config::GetKeyCount() const {
    const Block* b = selectedBlock();
    if (!b) return 0;
    return static_cast<std::uint16_t>(std::min<std::size_t>(indexed(*b).keys.size(), UINT16_MAX));
}

String Config::GetKeyName(std::uint16_t index) const {
    const Block* b = selectedBlock();
    if (!b) return String();
    const Block& ib = indexed(*b);
    return index < ib.keys.size() ? ib.lines[ib.keys[index]].key : String();
}

String Config::ReadKey(std::uint16_t index) const {
    const Block* b = selectedBlock();
    if (!b) return String();
    const Block& ib = indexed(*b);
    return index < ib.keys.size() ? ib.lines[ib.keys[index]].value : String();
}

bool Config::IsValidKey(const String& key) {
    if (key.IsEmpty()) return false;
    char first = key.GetChar(0);
    if (first == '[' || first == ';' || first == '#') return false;
    // parseLine trims the ends, so such a key would come back under another name; blanks inside,
    // as in "a b", are fine.
    if (isBlank(first) || isBlank(key.GetChar(key.Len() - 1))) return false;
    return key.view().find_first_of("=\r\n") == std::string_view::npos;
}

const String& Config::newLineEnd() const {
    return m_lineEnd == ConfigLineEnd::CRLF ? kCRLF : kLF;
}

bool Config::WriteKey(const String& key, const String& value) {
    if (!IsValidKey(key) || value.view().find_first_of("\r\n") != std::string_view::npos)
        return false;
    // A "[name]" line gives back only a name without ']', line ends and
    // blanks at either end: any other name would put the key in another
    // group once the file is read again.
    std::string_view g = m_group.view();
    // The name is checked just for a group still to be made, because an existing one came from a
    // line that already holds it. An empty name passes and is written as "[]".
    if (!HasGroup(m_group) && (g.find_first_of("]\r\n") != std::string_view::npos ||
                               (!g.empty() && (isBlank(g.front()) || isBlank(g.back())))))
        return false;
    // Blanks at the ends of a value are not part of it when the file is read
    // back, so they are not part of it in memory either.
    String stored = TrimBlanks(value.view());
    if (applyWriteKey(key, stored)) record({Edit::Kind::WriteKey, m_group, key, stored});
    return true;
}

bool Config::applyWriteKey(const String& key, const String& stored) {
    std::size_t existing = findKey(key);
    if (existing != NotFound) {
        Line& line = selectedBlock()->lines[existing];
        // Compares values, not text: writing "v" over "k = v" leaves the line's own spacing alone.
        if (line.value == stored) return false;
        line.value = stored;
        line.text = key + "=" + stored;
        return true;
    }

    Line line;
    line.isKey = true;
    line.key = key;
    line.value = stored;
    line.text = key + "=" + stored;
    line.eol = newLineEnd();

    if (Block* b = selectedBlock()) {
        // After the group's last key (or its header): comments and blank
        // lines at the group's end stay in front of the next group. Only
        // lines that are no keys move, so the key index stays right.
        const Block& ib = indexed(*b);
        // For a block of "[g]", "a=1" and a blank line, keys is {1} and the new line goes in at 2,
        // before the blank one.
        std::size_t at = ib.keys.empty() ? 1 : ib.keys.back() + 1;
        // Without this, a last line lacking its end would run together with the new one, as in
        // "a=1b=2".
        if (lacksLineEnd(b->lines[at - 1].eol)) b->lines[at - 1].eol = newLineEnd();
        b->lines.insert(b->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        // at is greater than the positions already in keys, so file order is kept, and findKey has
        // shown the key to be new, so duplicateKeys stays as it is.
        b->keys.push_back(at);
        b->first.emplace(key, at);
    } else {
        Line head;
        head.isGroup = true;
        head.group = m_group;
        head.text = "[" + m_group + "]";
        head.eol = newLineEnd();
        // A blank line keeps a new group apart from the one before it.
        const Line* last = lastLine();
        // A file already ending in a blank line gets no second one, and an empty file starts
        // directly with the group line.
        if (last && !last->text.IsEmpty()) {
            Line blank;
            blank.eol = newLineEnd();
            appendLine(std::move(blank));
        }
        appendLine(std::move(head));
        m_blocks.back().lines.push_back(std::move(line));
        // selectedBlock has remembered that the group is missing; without this the next lookup
        // would still say so and a second write would add the group again.
        blocksChanged();
    }
    return true;
}

Config::Line* Config::lastLine() {
    for (auto b = m_blocks.rbegin(); b != m_blocks.rend(); ++b)
        if (!b->lines.empty()) return &b->lines.back();
    return nullptr;
}

// Decides by the first line alone: a file of mixed ends follows it, and an empty file or a lone
// unended line counts as LF.
bool Config::firstLineEndsInCRLF() const {
    for (const Block& b : m_blocks)
        if (!b.lines.empty()) return b.lines.front().eol == kCRLF;
    return false;
}

void Config::appendLine(Line line) {
    if (Line* last = lastLine(); last && lacksLineEnd(last->eol)) last->eol = newLineEnd();
    // A group's "[name]" line starts a block; any other line ends the last one
    // (after its keys, so its key index stays right).
    if (line.isGroup) m_blocks.emplace_back();
    m_blocks.back().lines.push_back(std::move(line));
}

void Config::DeleteKey(const String& key) {
    if (applyDeleteKey(key)) record({Edit::Kind::DeleteKey, m_group, key, String()});
}

bool Config::applyDeleteKey(const String& key) {
    std::size_t at = findKey(key);
    if (at == NotFound) return false;
    Block& b = *selectedBlock();
    if (!b.duplicateKeys && at == b.keys.back()) {
        // The last key: the lines after it are no keys, so the index stays.
        b.lines.erase(b.lines.begin() + static_cast<std::ptrdiff_t>(at));
        b.keys.pop_back();
        b.first.erase(key);
        return true;
    }
    // Every line of the key; the keys after it move, so the index goes.
    b.lines.erase(std::remove_if(b.lines.begin() + static_cast<std::ptrdiff_t>(at), b.lines.end(),
                                 [&](const Line& l) { return l.isKey && l.key == key; }),
                  b.lines.end());
    b.indexed = false;
    return true;
}

void Config::DeleteKeys(const std::vector<String>& keys) {
    std::vector<String> present;
    std::unordered_set<String> seen;
    // Keeps the names that exist, once each, so that a recorded edit stands for a real removal:
    // for {a, a, x} without x in the group, just "a" is recorded.
    for (const String& key : keys)
        if (findKey(key) != NotFound && seen.insert(key).second) present.push_back(key);
    if (present.empty() || !applyDeleteKeys(present)) return;
    for (const String& key : present) record({Edit::Kind::DeleteKey, m_group, key, String()});
}

bool Config::applyDeleteKeys(const std::vector<String>& keys) {
    // One key takes the path that can keep the index; the pass below drops it.
    if (keys.size() == 1) return applyDeleteKey(keys.front());
    Block* b = selectedBlock();
    if (!b) return false;
    std::unordered_set<String> gone(keys.begin(), keys.end());
    auto end = std::remove_if(b->lines.begin() + 1, b->lines.end(),
                              [&](const Line& l) { return l.isKey && gone.count(l.key) != 0; });
    if (end == b->lines.end()) return false;
    b->lines.erase(end, b->lines.end());
    b->indexed = false;
    return true;
}

void Config::SetLineEnd(ConfigLineEnd lineEnd) {
    if (applyLineEnd(lineEnd)) {
        Edit edit{Edit::Kind::LineEnd, String(), String(), String()};
        edit.lineEnd = lineEnd;
        record(std::move(edit));
    }
}

bool Config::applyLineEnd(ConfigLineEnd lineEnd) {
    m_lineEnd = lineEnd;
    const String& eol = newLineEnd();
    bool changed = false;
    for (Block& b : m_blocks) {
        for (Line& l : b.lines) {
            if (!l.eol.IsEmpty() && l.eol != eol) {
                l.eol = eol;
                changed = true;
            }
        }
    }
    return changed;
}

void Config::record(Edit edit) {
    m_edits.push_back(std::move(edit));
    m_modified = true;
    m_writeFailed = false;
}

void Config::reapplyEdits(const std::string& data) {
    // Replaces the lines held here, so a replay after a failed write starts from the file again
    // and does not pile edits on earlier ones.
    parse(data);
    // Set before the replay, so keys and groups added by it get the file's own line end unless a
    // LineEnd edit says otherwise.
    m_lineEnd = firstLineEndsInCRLF() ? ConfigLineEnd::CRLF : ConfigLineEnd::LF;
    const String selected = m_group;
    for (const Edit& e : m_edits) {
        // The apply functions for keys work on the selected group, so the edit's group is selected
        // first; the caller's choice comes back at the end. Deleting a key the other program has
        // already removed does nothing.
        SetGroup(e.group);
        switch (e.kind) {
            case Edit::Kind::WriteKey: applyWriteKey(e.key, e.value); break;
            case Edit::Kind::DeleteKey: applyDeleteKey(e.key); break;
            case Edit::Kind::DeleteGroup: applyDeleteGroup(e.group); break;
            case Edit::Kind::LineEnd: applyLineEnd(e.lineEnd); break;
        }
    }
    SetGroup(selected);
}

bool Config::Flush() {
    if (!m_modified) return true;
    // On failure m_modified and the edits stay, so a later Flush tries again with the same
    // changes.
    if (!write()) {
        m_writeFailed = true;
        std::fprintf(stderr, "kestrel: the profile %s was not written (%s); the file keeps its old content\n",
                     m_path.GetBuffer(), m_error.GetBuffer());
        return false;
    }
    m_modified = false;
    m_writeFailed = false;
    return true;
}

bool Config::write() {
    if (m_path.IsEmpty()) {
        m_error = "a profile without a file name cannot be written";
        return false;
    }
    ConfigFile file(m_path);
    if (!file.Lock()) {
        m_error = file.GetError();
        return false;
    }
    // The one guard against writing over what cannot be read: under the
    // lock, as the file is now.
    ConfigFileContent now = file.ReadLocked();
    if (!now.IsReadable()) {
        m_error = "it cannot be read (" + now.error + "), so it is not written over";
        return false;
    }
    // Another program saved the file since it was read here: this run's
    // edits go onto what it wrote. A file that went away meanwhile is made
    // again from everything held here.
    if (now.identity.exists && (!(now.identity == m_identity) || contentHash(now.data) != m_contentHash))
        reapplyEdits(now.data);
    const std::string data = serialize();
    if (!file.Write(data)) {
        m_error = file.GetError();
        return false;
    }
    // Taken from the file just written; with the old identity the next Flush could take this save
    // for another program's.
    m_identity = file.GetIdentity();
    m_contentHash = contentHash(data);
    m_edits.clear();
    m_error = String();
    m_read = true;
    m_readFailed = false;
    return true;
}
