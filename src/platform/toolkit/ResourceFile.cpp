#include "platform/toolkit/ResourceFile.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const std::set<std::string> kDialogKinds = {"ModalDialog", "ModelessDialog", "TabDialog", "TabPage"};
const std::set<std::string> kControlKinds = {
    "FixedText", "GroupBox", "PushButton", "OKButton", "CancelButton", "CheckBox", "RadioButton",
    "Edit", "ListBox", "MultiListBox", "ComboBox", "NumericField", "NumericBox", "MetricField",
    "TabControl", "ProgressBar", "FixedBitmap", "String"};

// One piece of a statement line: a bare word, a quoted text, or name=value.
struct Token {
    String name;          // the word (or the attribute's name)
    bool quoted = false;  // a bare quoted text ("...")
    bool hasValue = false;
    bool valueQuoted = false;
    String value;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads a quoted text starting at line[i] == '"'; i ends after the closing
// quote. Answers false when the text is not terminated.
bool ReadQuoted(const std::string& line, std::size_t& i, String& out, String& error) {
    ++i;
    std::string text;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            out = String(std::move(text));
            return true;
        }
        if (c == '\\') {
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            default:
                error = String("unknown escape \\") + String(e) + " in text";
                return false;
            }
            continue;
        }
        text += c;
    }
    error = "unterminated text";
    return false;
}

bool Tokenize(const std::string& line, std::vector<Token>& tokens, String& error) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') return true;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            if (!ReadQuoted(line, i, t.name, error)) return false;
        } else {
            std::size_t start = i;
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '=' && line[i] != '"') ++i;
            t.name = String(line.substr(start, i - start));
            if (i < line.size() && line[i] == '"') {
                error = "text must follow '=' or stand alone";
                return false;
            }
            if (i < line.size() && line[i] == '=') {
                ++i;
                t.hasValue = true;
                if (t.name.IsEmpty()) {
                    error = "attribute without a name";
                    return false;
                }
                if (i < line.size() && line[i] == '"') {
                    t.valueQuoted = true;
                    if (!ReadQuoted(line, i, t.value, error)) return false;
                } else {
                    std::size_t vs = i;
                    while (i < line.size() && !IsSpace(line[i])) ++i;
                    t.value = String(line.substr(vs, i - vs));
                    if (t.value.IsEmpty()) {
                        error = String("attribute ") + t.name + " has no value";
                        return false;
                    }
                }
            }
        }
        if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
            error = "missing blank after a text";
            return false;
        }
        tokens.push_back(std::move(t));
    }
}

// A signed decimal or 0x-prefixed hexadecimal number, all of the text.
bool ParseLong(const String& text, long& out) {
    const std::string& s = text.str();
    if (s.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    int base = 10;
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str() + i, &end, base);
    if (errno != 0 || *end != '\0' || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    if (v > 0x7FFFFFFFFFFFFFFFull) return false;
    out = negative ? -static_cast<long>(v) : static_cast<long>(v);
    return true;
}

// A statement or local id number: decimal, 0 to 0xFFFFFFFF.
bool ParseNumber(const Token& t, std::uint32_t& out) {
    if (t.quoted || t.hasValue) return false;
    const std::string& s = t.name.str();
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

ResValue MakeValue(const Token& t) {
    ResValue v;
    if (!t.hasValue) return v;  // a flag
    v.text = t.value;
    if (t.valueQuoted) {
        v.type = ResValue::Type::Text;
        return v;
    }
    long a = 0, b = 0;
    std::size_t comma = t.value.Search(',');
    if (comma == String::NotFound) {
        if (ParseLong(t.value, a)) {
            v.type = ResValue::Type::Number;
            v.first = a;
            return v;
        }
    } else if (ParseLong(t.value.Copy(0, comma), a) && ParseLong(t.value.Copy(comma + 1), b)) {
        v.type = ResValue::Type::Pair;
        v.first = a;
        v.second = b;
        return v;
    }
    v.type = ResValue::Type::Word;
    return v;
}

// Known attributes whose values must have a certain shape.
bool CheckAttribute(const String& name, const ResValue& v, String& error) {
    static const std::set<std::string> pairs = {"pos", "size"};
    static const std::set<std::string> numbers = {"min", "max", "value", "first", "last",
                                                  "spinsize", "decimals", "style", "bitmap"};
    if (pairs.count(name.str()) && v.type != ResValue::Type::Pair) {
        error = String("bad number pair in ") + name + "=" + v.text;
        return false;
    }
    if (numbers.count(name.str()) && v.type != ResValue::Type::Number) {
        error = String("bad number in ") + name + "=" + v.text;
        return false;
    }
    if (name == "text" && v.type != ResValue::Type::Text) {
        error = "text= needs a quoted text";
        return false;
    }
    return true;
}

}  // namespace

const ResValue* ResItem::Find(const String& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}

String ResItem::GetText(const String& name) const {
    const ResValue* v = Find(name);
    if (!v || v->type == ResValue::Type::Flag) return String();
    return v->text;
}

std::vector<String> ResItem::GetList(const String& name) const {
    std::vector<String> out;
    if (!Find(name)) return out;
    String all = GetText(name);
    std::size_t n = all.GetTokenCount(';');
    for (std::size_t i = 0; i < n; ++i) out.push_back(all.GetToken(i, ';'));
    return out;
}

long ResItem::GetNumber(const String& name, long fallback) const {
    const ResValue* v = Find(name);
    return v && v->type == ResValue::Type::Number ? v->first : fallback;
}

std::optional<std::pair<long, long>> ResItem::GetPair(const String& name) const {
    const ResValue* v = Find(name);
    if (!v || v->type != ResValue::Type::Pair) return std::nullopt;
    return std::make_pair(v->first, v->second);
}

const ResItem* DialogResource::FindControl(std::uint32_t localId) const {
    for (const ResItem& c : controls)
        if (c.number == localId) return &c;
    return nullptr;
}

String ResourceError::ToString() const {
    return file + ":" + String::CreateFromInt(line) + ": " + message;
}

void ResourceSet::AddError(const String& file, int line, const String& message) {
    m_errors.push_back(ResourceError{file, line, message});
}

const String* ResourceSet::FindString(std::uint32_t number) const {
    auto it = m_strings.find(number);
    return it == m_strings.end() ? nullptr : &it->second;
}

const DialogResource* ResourceSet::FindDialog(std::uint32_t number) const {
    auto it = m_dialogs.find(number);
    return it == m_dialogs.end() ? nullptr : &it->second;
}

const PictureResource* ResourceSet::FindPicture(std::uint32_t number) const {
    auto it = m_pictures.find(number);
    return it == m_pictures.end() ? nullptr : &it->second;
}

bool ResourceSet::LoadDirectory(const String& directory) {
    DIR* dir = opendir(directory.GetBuffer());
    if (!dir) {
        AddError(directory, 0, "cannot read the resource folder");
        return false;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".res") == 0 && n[0] != '.') names.push_back(n);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::size_t errorsBefore = m_errors.size();
    for (const std::string& n : names) {
        String path = directory + "/" + n;
        std::ifstream in(path.str(), std::ios::binary);
        if (!in) {
            AddError(path, 0, "cannot read the file");
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        ParseText(String(text.str()), path, directory);
    }
    return m_errors.size() == errorsBefore;
}

bool ResourceSet::ParseText(const String& text, const String& fileName, const String& directory) {
    std::size_t errorsBefore = m_errors.size();
    std::istringstream in(text.str());
    std::string line;
    int lineNo = 0;
    // The dialog being read, if any: its number and whether it is kept.
    DialogResource current;
    bool inDialog = false;
    bool keepDialog = false;
    std::set<std::uint32_t> controlIds, stringIds;

    auto closeDialog = [&]() {
        if (inDialog && keepDialog) m_dialogs.emplace(current.item.number, std::move(current));
        current = DialogResource();
        inDialog = false;
        keepDialog = false;
        controlIds.clear();
        stringIds.clear();
    };
    auto placeOf = [](const String& f, int l) { return f + ":" + String::CreateFromInt(l); };

    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<Token> tokens;
        String error;
        if (!Tokenize(line, tokens, error)) {
            AddError(fileName, lineNo, error);
            continue;
        }
        if (tokens.empty()) continue;
        // The name=value attributes from tokens[from] on, into attributes;
        // false (reported) at the first one that is not valid.
        auto readAttributes = [&](std::size_t from, std::map<String, ResValue>& attributes) {
            for (std::size_t i = from; i < tokens.size(); ++i) {
                if (tokens[i].quoted) {
                    AddError(fileName, lineNo, "a text must be given as text=\"...\"");
                    return false;
                }
                ResValue v = MakeValue(tokens[i]);
                if (!CheckAttribute(tokens[i].name, v, error)) {
                    AddError(fileName, lineNo, error);
                    return false;
                }
                attributes[tokens[i].name] = v;
            }
            return true;
        };
        const Token& head = tokens[0];
        const std::string word = head.quoted || head.hasValue ? std::string() : head.name.str();

        if (word == "end") {
            if (!inDialog) AddError(fileName, lineNo, "'end' without a dialog");
            else if (tokens.size() > 1) AddError(fileName, lineNo, "unexpected text after 'end'");
            closeDialog();
            continue;
        }
        if (word == "string" || word == "picture" || word == "dialog") {
            if (inDialog) {
                AddError(current.item.file, current.item.line,
                         String("'end' missing for dialog ") + String::CreateFromInt(current.item.number));
                closeDialog();
            }
        }
        if (word == "string" || word == "picture") {
            std::uint32_t number = 0;
            if (tokens.size() != 3 || !tokens[2].quoted) {
                AddError(fileName, lineNo, String("expected: ") + String(word) + " <number> \"<text>\"");
                continue;
            }
            if (!ParseNumber(tokens[1], number)) {
                AddError(fileName, lineNo, String("bad number '") + tokens[1].name + "'");
                continue;
            }
            if (word == "string") {
                auto it = m_stringPlaces.find(number);
                if (it != m_stringPlaces.end()) {
                    AddError(fileName, lineNo, String("string ") + String::CreateFromInt(number) +
                                                   " defined twice (first at " +
                                                   placeOf(it->second.file, it->second.line) + ")");
                    continue;
                }
                m_strings[number] = tokens[2].name;
                m_stringPlaces[number] = Place{fileName, lineNo};
            } else {
                auto it = m_pictures.find(number);
                if (it != m_pictures.end()) {
                    AddError(fileName, lineNo, String("picture ") + String::CreateFromInt(number) +
                                                   " defined twice (first at " +
                                                   placeOf(it->second.file, it->second.line) + ")");
                    continue;
                }
                String path = tokens[2].name;
                if (!path.StartsWith("/")) path = directory + "/" + path;
                m_pictures[number] = PictureResource{number, path, fileName, lineNo};
            }
            continue;
        }
        if (word == "dialog") {
            inDialog = true;
            keepDialog = false;
            current = DialogResource();
            current.item.file = fileName;
            current.item.line = lineNo;
            std::uint32_t number = 0;
            if (tokens.size() < 3 || !ParseNumber(tokens[1], number)) {
                AddError(fileName, lineNo, tokens.size() < 3 ? String("expected: dialog <number> <Kind>")
                                                             : String("bad number '") + tokens[1].name + "'");
                continue;
            }
            current.item.number = number;
            if (tokens[2].quoted || tokens[2].hasValue || !kDialogKinds.count(tokens[2].name.str())) {
                AddError(fileName, lineNo, String("unknown dialog kind '") + tokens[2].name + "'");
                continue;
            }
            if (const DialogResource* other = FindDialog(number)) {
                AddError(fileName, lineNo, String("dialog ") + String::CreateFromInt(number) +
                                               " defined twice (first at " +
                                               placeOf(other->item.file, other->item.line) + ")");
                continue;
            }
            current.item.kind = tokens[2].name;
            keepDialog = readAttributes(3, current.item.attributes);
            continue;
        }
        if (!inDialog) {
            AddError(fileName, lineNo, String("unknown statement '") + head.name + "'");
            continue;
        }
        // A control line inside a dialog.
        if (word.empty() || !kControlKinds.count(word)) {
            AddError(fileName, lineNo, String("unknown control kind '") + head.name + "'");
            continue;
        }
        ResItem item;
        item.kind = head.name;
        item.file = fileName;
        item.line = lineNo;
        if (tokens.size() < 2 || !ParseNumber(tokens[1], item.number)) {
            AddError(fileName, lineNo, tokens.size() < 2 ? String("control without a local id")
                                                         : String("bad number '") + tokens[1].name + "'");
            continue;
        }
        if (!readAttributes(2, item.attributes)) continue;
        bool isString = word == "String";
        std::set<std::uint32_t>& ids = isString ? stringIds : controlIds;
        if (!ids.insert(item.number).second) {
            AddError(fileName, lineNo, String("local id ") + String::CreateFromInt(item.number) +
                                           " used twice in dialog " +
                                           String::CreateFromInt(current.item.number));
            continue;
        }
        if (isString) current.strings[item.number] = item.GetText();
        else current.controls.push_back(std::move(item));
    }
    if (inDialog) {
        AddError(current.item.file, current.item.line,
                 String("'end' missing for dialog ") + String::CreateFromInt(current.item.number));
        closeDialog();
    }
    return m_errors.size() == errorsBefore;
}
