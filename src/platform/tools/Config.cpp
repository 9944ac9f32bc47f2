#include "platform/tools/Config.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <string_view>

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
        return;
    }
    m_read = c.identity.exists;
    m_contentHash = contentHash(c.data);
    parse(c.data);
    if (!m_lines.empty() && m_lines.front().eol == kCRLF) m_lineEnd = ConfigLineEnd::CRLF;
}

void Config::parse(const std::string& data) {
    m_lines.clear();
    linesChanged();
    std::string_view rest(data);
    m_bom = rest.substr(0, kBom.size()) == kBom;
    if (m_bom) rest.remove_prefix(kBom.size());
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
        m_lines.push_back(std::move(line));
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
}

std::string Config::serialize() const {
    std::string data = m_bom ? kBom : std::string();
    for (const Line& l : m_lines) {
        data += l.text.str();
        data += l.eol.str();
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

bool Config::findGroup(const String& name, std::size_t& header, std::size_t& end) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isGroup && m_lines[i].group == name) {
            header = i;
            end = i + 1;
            while (end < m_lines.size() && !m_lines[end].isGroup) ++end;
            return true;
        }
    }
    return false;
}

const std::vector<std::size_t>& Config::keyLines() const {
    if (m_keysValid) return m_keys;
    m_keys.clear();
    std::size_t header = 0;
    std::size_t end = 0;
    if (findGroup(m_group, header, end)) {
        for (std::size_t i = header + 1; i < end; ++i)
            if (m_lines[i].isKey) m_keys.push_back(i);
    }
    m_keysValid = true;
    return m_keys;
}

std::size_t Config::findKey(const String& key) const {
    for (std::size_t i : keyLines())
        if (m_lines[i].key == key) return i;
    return NotFound;
}

bool Config::HasGroup(const String& name) const {
    std::size_t h = 0;
    std::size_t e = 0;
    return findGroup(name, h, e);
}

std::vector<const String*> Config::groupNames() const {
    std::vector<const String*> names;
    for (const Line& l : m_lines) {
        if (l.isGroup && std::none_of(names.begin(), names.end(), [&](const String* s) { return *s == l.group; }))
            names.push_back(&l.group);
    }
    return names;
}

std::uint16_t Config::GetGroupCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(groupNames().size(), UINT16_MAX));
}

String Config::GetGroupName(std::uint16_t index) const {
    std::vector<const String*> names = groupNames();
    return index < names.size() ? *names[index] : String();
}

void Config::DeleteGroup(const String& name) {
    if (applyDeleteGroup(name)) record({Edit::Kind::DeleteGroup, name, String(), String()});
}

bool Config::applyDeleteGroup(const String& name) {
    bool changed = false;
    std::size_t header = 0;
    std::size_t end = 0;
    while (findGroup(name, header, end)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(end));
        linesChanged();
        changed = true;
    }
    return changed;
}

String Config::ReadKey(const String& key) const {
    std::size_t i = findKey(key);
    return i == NotFound ? String() : m_lines[i].value;
}

String Config::ReadKey(const String& key, const String& defaultValue) const {
    std::size_t i = findKey(key);
    return i == NotFound ? defaultValue : m_lines[i].value;
}

bool Config::HasKey(const String& key) const {
    return findKey(key) != NotFound;
}

std::uint16_t Config::GetKeyCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(keyLines().size(), UINT16_MAX));
}

String Config::GetKeyName(std::uint16_t index) const {
    const std::vector<std::size_t>& keys = keyLines();
    return index < keys.size() ? m_lines[keys[index]].key : String();
}

String Config::ReadKey(std::uint16_t index) const {
    const std::vector<std::size_t>& keys = keyLines();
    return index < keys.size() ? m_lines[keys[index]].value : String();
}

bool Config::IsValidKey(const String& key) {
    if (key.IsEmpty()) return false;
    char first = key.GetChar(0);
    if (first == '[' || first == ';' || first == '#') return false;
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
        Line& line = m_lines[existing];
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

    std::size_t header = 0;
    std::size_t end = 0;
    if (findGroup(m_group, header, end)) {
        // After the group's last key (or its header): comments and blank
        // lines at the group's end stay in front of the next group.
        std::size_t at = header + 1;
        for (std::size_t i = header + 1; i < end; ++i)
            if (m_lines[i].isKey) at = i + 1;
        if (lacksLineEnd(m_lines[at - 1].eol)) m_lines[at - 1].eol = newLineEnd();
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    } else {
        Line head;
        head.isGroup = true;
        head.group = m_group;
        head.text = "[" + m_group + "]";
        head.eol = newLineEnd();
        // A blank line keeps a new group apart from the one before it.
        if (!m_lines.empty() && !m_lines.back().text.IsEmpty()) {
            Line blank;
            blank.eol = newLineEnd();
            appendLine(std::move(blank));
        }
        appendLine(std::move(head));
        appendLine(std::move(line));
    }
    linesChanged();
    return true;
}

void Config::appendLine(Line line) {
    if (!m_lines.empty() && lacksLineEnd(m_lines.back().eol)) m_lines.back().eol = newLineEnd();
    m_lines.push_back(std::move(line));
}

void Config::DeleteKey(const String& key) {
    if (applyDeleteKey(key)) record({Edit::Kind::DeleteKey, m_group, key, String()});
}

bool Config::applyDeleteKey(const String& key) {
    bool changed = false;
    for (std::size_t i = findKey(key); i != NotFound; i = findKey(key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        linesChanged();
        changed = true;
    }
    return changed;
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
    for (Line& l : m_lines) {
        if (!l.eol.IsEmpty() && l.eol != eol) {
            l.eol = eol;
            changed = true;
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
    parse(data);
    m_lineEnd = !m_lines.empty() && m_lines.front().eol == kCRLF ? ConfigLineEnd::CRLF : ConfigLineEnd::LF;
    const String selected = m_group;
    for (const Edit& e : m_edits) {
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
    m_identity = file.GetIdentity();
    m_contentHash = contentHash(data);
    m_edits.clear();
    m_error = String();
    m_read = true;
    m_readFailed = false;
    return true;
}
