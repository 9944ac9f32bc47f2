/*
 * Reads line-based resource text into numbered strings, pictures and dialogs, and answers lookups
 * on the result. LoadDirectory sorts a folder's files and hands each text to ParseText, which runs
 * a fresh Parser over it. The parser splits a line into tokens, lets the first word pick a
 * handler, and types and checks attribute values before storing them. Control lines gather in the
 * parser's current dialog, which moves into the set when the dialog closes. A broken statement is
 * added to the set's error list and reading goes on; for a number defined twice the first
 * definition stays.
 */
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

// Kinds a dialog head line may name, matched by exact spelling. TabPage is among them because a
// page is written as a dialog statement and stored with the dialogs.
const std::set<std::string> kDialogKinds = {"ModalDialog", "ModelessDialog", "TabDialog", "TabPage"};
const std::set<std::string> kControlKinds = {
    "FixedText", "GroupBox", "PushButton", "OKButton", "CancelButton", "CheckBox", "RadioButton",
    "Edit", "ListBox", "MultiListBox", "ComboBox", "NumericField", "NumericBox", "MetricField",
    "TabControl", "ProgressBar", "FixedBitmap", "String"};

// One piece of a statement line: a bare word, a quoted text, or name=value.
struct Token {
    // For a bare quoted text this holds the text itself, with the quotes gone and the escapes
    // resolved.
    String name;          // the word (or the attribute's name)
    bool quoted = false;  // a bare quoted text ("...")
    bool hasValue = false;
    // Keeps min="5" apart from min=5: MakeValue types the first as Text and the second as Number.
    bool valueQuoted = false;
    String value;
};

// Counting '\r' as a blank lets files with CRLF line ends through, since std::getline removes only
// the '\n'.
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
    // Also reached when a backslash is the last character. A text cannot continue on the next
    // line, because the tokenizer sees one line at a time.
    error = "unterminated text";
    return false;
}

// Reads the value of name=value from line[i] on (i just after the '=').
bool ReadValue(const std::string& line, std::size_t& i, Token& t, String& error) {
    t.hasValue = true;
    if (t.name.IsEmpty()) {
        error = "attribute without a name";
        return false;
    }
    if (i < line.size() && line[i] == '"') {
        t.valueQuoted = true;
        return ReadQuoted(line, i, t.value, error);
    }
    // An unquoted value runs to the next blank, so '#' and '=' inside it are kept: color=#12 has
    // the value #12. Unlike a quoted value it may not be empty.
    std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    t.value = String(line.substr(start, i - start));
    if (t.value.IsEmpty()) {
        error = String("attribute ") + t.name + " has no value";
        return false;
    }
    return true;
}

// Reads the token that starts at line[i] (not a blank, not a comment); i
// ends after it.
bool ReadToken(const std::string& line, std::size_t& i, Token& t, String& error) {
    if (line[i] == '"') {
        t.quoted = true;
        if (!ReadQuoted(line, i, t.name, error)) return false;
    } else {
        // A bare word stops at '=' or '"' but not at '#', so a#b is one word. A comment starts
        // only where a token could start, or right after a closing quote.
        std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i]) && line[i] != '=' && line[i] != '"') ++i;
        t.name = String(line.substr(start, i - start));
        if (i < line.size() && line[i] == '"') {
            error = "text must follow '=' or stand alone";
            return false;
        }
        // The increment steps over the '='; i is passed by reference, so ReadValue leaves it at
        // the end of the value.
        if (i < line.size() && line[i] == '=' && !ReadValue(line, ++i, t, error)) return false;
    }
    // Only a closing quote can leave i on such a character, as in "a"b; an unquoted word or value
    // has ended at a blank or the line's end.
    if (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
        error = "missing blank after a text";
        return false;
    }
    return true;
}

// Leaves the vector empty for a blank or comment line. On failure the tokens before the bad one
// remain in it, so the caller must go by the result.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, String& error) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') return true;
        Token t;
        if (!ReadToken(line, i, t, error)) return false;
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
    // The prefix counts only when something follows it; a lone 0x is read as decimal and fails at
    // the x. Sign and prefix are skipped before conversion: for -0x10, "10" is read in base 16 as
    // 16 and ends as -16.
    if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str() + i, &end, base);
    // strtoull would itself accept leading blanks or a second sign, so the first character is
    // tested to refuse --5. The check on end refuses trailing characters, as in 12ab, and errno
    // reports a value too large for the type.
    if (errno != 0 || *end != '\0' || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    // Limits the magnitude to the largest signed 64-bit value, so the negation below cannot
    // overflow.
    if (v > 0x7FFFFFFFFFFFFFFFull) return false;
    out = negative ? -static_cast<long>(v) : static_cast<long>(v);
    return true;
}

// A statement or local id number: decimal, 0 to 0xFFFFFFFF.
bool ParseNumber(const Token& t, std::uint32_t& out) {
    if (t.quoted || t.hasValue) return false;
    const std::string& s = t.name.str();
    // Ten digits suffice for 4294967295 and cannot overflow strtoull, so no errno test is needed.
    // Signs and hexadecimal are refused, and 4294967296 fails the range test below.
    if (s.empty() || s.size() > 10 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

// Picks the type from the spelling: quotes give Text whatever they contain, then Number and Pair
// are tried, and Word is what remains. size=10,0x20 becomes the Pair 10 and 32, while 1,2,3 stays
// a Word because one half is not a number.
ResValue MakeValue(const Token& t) {
    ResValue v;
    if (!t.hasValue) return v;  // a flag
    // The spelling is kept for each type that has a value, so GetText on pages=4004,4003 still
    // gives the whole list although it is typed as a Pair.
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
    // A bare flag fails these tests too, so pos without a value is an error. Names not tested
    // here, such as pages, pass with any type.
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
    // A Number gives its source spelling: min=0x10 reads as 0x10, not 16.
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
    // Nothing is converted: a Pair, or quoted digits as in width="5", gives the fallback.
    return v && v->type == ResValue::Type::Number ? v->first : fallback;
}

std::optional<std::pair<long, long>> ResItem::GetPair(const String& name) const {
    const ResValue* v = Find(name);
    if (!v || v->type != ResValue::Type::Pair) return std::nullopt;
    return std::make_pair(v->first, v->second);
}

// Local ids are unique among a parsed dialog's controls, so the first match is the only one.
// String items are kept apart in strings and are not found here.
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

// The pointer leads into a std::map to which parsing only adds entries, so it stays valid when
// more files are read into the same set.
const DialogResource* ResourceSet::FindDialog(std::uint32_t number) const {
    auto it = m_dialogs.find(number);
    return it == m_dialogs.end() ? nullptr : &it->second;
}

const PictureResource* ResourceSet::FindPicture(std::uint32_t number) const {
    auto it = m_pictures.find(number);
    return it == m_pictures.end() ? nullptr : &it->second;
}

// Adds to what the set already holds. Nothing is cleared, so reading the same folder twice reports
// its numbers as duplicates.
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
    // readdir promises no order. Sorting fixes which file's definition of a repeated number is
    // kept and which one is reported.
    std::sort(names.begin(), names.end());
    // Errors left by earlier loads must not make this one fail, so only the growth of the list
    // counts.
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

// The reader of one file: a line at a time, each statement by its own
// method, chosen by the statement's first word. A control line is any line
// inside a dialog that starts with no statement word. Internal to the
// library, although its enclosing class is exported.
class __attribute__((visibility("hidden"))) ResourceSet::Parser {
public:
    Parser(ResourceSet& set, const String& fileName, const String& directory)
        : m_set(set), m_file(fileName), m_directory(directory) {}

    void Run(const String& text) {
        std::istringstream in(text.str());
        std::string line;
        while (std::getline(in, line)) {
            ++m_line;
            ReadLine(line);
        }
        // Closing here keeps a dialog from running on into the next file. It is reported, but
        // still kept if its head line was sound.
        if (m_inDialog) MissingEnd();
    }

private:
    using Handler = void (Parser::*)();

    void ReadLine(const std::string& line) {
        // The words are matched exactly, so string defines a global text while String falls
        // through to Control() as an item of the open dialog.
        static const std::map<std::string, Handler> statements = {
            {"end", &Parser::End},
            {"string", &Parser::StringOrPicture},
            {"picture", &Parser::StringOrPicture},
            {"dialog", &Parser::Dialog},
        };
        m_tokens.clear();
        String error;
        // A line that cannot be split reaches no handler, so it neither opens nor closes a dialog.
        if (!Tokenize(line, m_tokens, error)) {
            Error(error);
            return;
        }
        if (m_tokens.empty()) return;
        const Token& head = m_tokens[0];
        // A quoted "end" or an end=1 must not pass for the statement, so m_word stays empty and
        // matches nothing in the table.
        m_word = head.quoted || head.hasValue ? std::string() : head.name.str();
        auto it = statements.find(m_word);
        if (it != statements.end()) (this->*it->second)();
        else if (m_inDialog) Control();
        else Error(String("unknown statement '") + head.name + "'");
    }

    void Error(const String& message) { m_set.AddError(m_file, m_line, message); }

    static String PlaceOf(const String& file, int line) { return file + ":" + String::CreateFromInt(line); }

    // "<what> <number> defined twice (first at <place>)" for this line.
    void DefinedTwice(const char* what, std::uint32_t number, const String& file, int line) {
        Error(String(what) + " " + String::CreateFromInt(number) + " defined twice (first at " +
              PlaceOf(file, line) + ")");
    }

    // The open dialog is kept when its head line was sound; either way the
    // reader is outside a dialog afterwards.
    void CloseDialog() {
        // emplace would not replace an existing entry, but Dialog() has already refused a number
        // that is taken. The move leaves m_current unspecified, hence the reset that follows.
        if (m_inDialog && m_keepDialog) m_set.m_dialogs.emplace(m_current.item.number, std::move(m_current));
        m_current = DialogResource();
        m_inDialog = false;
        m_keepDialog = false;
        m_controlIds.clear();
        m_stringIds.clear();
    }

    // A new statement (or the file's end) while a dialog is open.
    void MissingEnd() {
        // Names the dialog's head line instead of m_line, so the message points at the dialog left
        // open. The number is 0 when the head line had no valid one.
        m_set.AddError(m_current.item.file, m_current.item.line,
                       String("'end' missing for dialog ") + String::CreateFromInt(m_current.item.number));
        CloseDialog();
    }

    // The name=value attributes from m_tokens[from] on, into attributes;
    // false (reported) at the first one that is not valid.
    bool ReadAttributes(std::size_t from, std::map<String, ResValue>& attributes) {
        // Attributes read before a bad one stay in the map; both callers then drop the whole item.
        for (std::size_t i = from; i < m_tokens.size(); ++i) {
            if (m_tokens[i].quoted) {
                Error("a text must be given as text=\"...\"");
                return false;
            }
            ResValue v = MakeValue(m_tokens[i]);
            String error;
            if (!CheckAttribute(m_tokens[i].name, v, error)) {
                Error(error);
                return false;
            }
            // A repeated name overwrites the earlier value: min=1 min=5 gives 5.
            attributes[m_tokens[i].name] = v;
        }
        return true;
    }

    // end
    void End() {
        if (!m_inDialog) Error("'end' without a dialog");
        else if (m_tokens.size() > 1) Error("unexpected text after 'end'");
        CloseDialog();
    }

    // string <number> "<text>" / picture <number> "<file>"
    void StringOrPicture() {
        // These statements belong outside a dialog, so an open one is reported and closed first;
        // the statement itself is still read.
        if (m_inDialog) MissingEnd();
        std::uint32_t number = 0;
        if (m_tokens.size() != 3 || !m_tokens[2].quoted) {
            Error(String("expected: ") + String(m_word) + " <number> \"<text>\"");
            return;
        }
        if (!ParseNumber(m_tokens[1], number)) {
            Error(String("bad number '") + m_tokens[1].name + "'");
            return;
        }
        if (m_word == "string") AddString(number, m_tokens[2].name);
        else AddPicture(number, m_tokens[2].name);
    }

    void AddString(std::uint32_t number, const String& text) {
        // m_stringPlaces has the same keys as m_strings and remembers where each was defined for
        // the duplicate message, so both must be filled together.
        auto it = m_set.m_stringPlaces.find(number);
        if (it != m_set.m_stringPlaces.end()) {
            DefinedTwice("string", number, it->second.file, it->second.line);
            return;
        }
        m_set.m_strings[number] = text;
        m_set.m_stringPlaces[number] = Place{m_file, m_line};
    }

    // A relative picture file is found in the set's folder.
    void AddPicture(std::uint32_t number, String path) {
        auto it = m_set.m_pictures.find(number);
        if (it != m_set.m_pictures.end()) {
            DefinedTwice("picture", number, it->second.file, it->second.line);
            return;
        }
        if (!path.StartsWith("/")) path = m_directory + "/" + path;
        m_set.m_pictures[number] = PictureResource{number, path, m_file, m_line};
    }

    // dialog <number> <Kind> [attributes]: the dialog is open (its control
    // lines belong to it) even when the head line is broken, but only a
    // sound one is kept.
    void Dialog() {
        // The earlier dialog has to be stored before m_current is reset, and before the duplicate
        // test below, since FindDialog sees only closed dialogs.
        if (m_inDialog) MissingEnd();
        m_inDialog = true;
        m_keepDialog = false;
        m_current = DialogResource();
        m_current.item.file = m_file;
        m_current.item.line = m_line;
        std::uint32_t number = 0;
        if (m_tokens.size() < 3 || !ParseNumber(m_tokens[1], number)) {
            Error(m_tokens.size() < 3 ? String("expected: dialog <number> <Kind>")
                                      : String("bad number '") + m_tokens[1].name + "'");
            return;
        }
        m_current.item.number = number;
        const Token& kind = m_tokens[2];
        if (kind.quoted || kind.hasValue || !kDialogKinds.count(kind.name.str())) {
            Error(String("unknown dialog kind '") + kind.name + "'");
            return;
        }
        if (const DialogResource* other = m_set.FindDialog(number)) {
            DefinedTwice("dialog", number, other->item.file, other->item.line);
            return;
        }
        m_current.item.kind = kind.name;
        // Each return above leaves m_keepDialog false, so the control lines that follow are still
        // checked but CloseDialog drops the dialog.
        m_keepDialog = ReadAttributes(3, m_current.item.attributes);
    }

    // <ControlKind> <local id> [attributes] inside a dialog; a String line
    // is a text of the dialog, not a window.
    void Control() {
        if (m_word.empty() || !kControlKinds.count(m_word)) {
            Error(String("unknown control kind '") + m_tokens[0].name + "'");
            return;
        }
        ResItem item;
        item.kind = m_tokens[0].name;
        item.file = m_file;
        item.line = m_line;
        if (m_tokens.size() < 2 || !ParseNumber(m_tokens[1], item.number)) {
            Error(m_tokens.size() < 2 ? String("control without a local id")
                                      : String("bad number '") + m_tokens[1].name + "'");
            return;
        }
        // Comes before the id is claimed, so a line with a bad attribute does not block a later
        // control with the same id.
        if (!ReadAttributes(2, item.attributes)) return;
        bool isString = m_word == "String";
        // Controls and texts are numbered separately: PushButton 1 and String 1 may share a
        // dialog.
        std::set<std::uint32_t>& ids = isString ? m_stringIds : m_controlIds;
        if (!ids.insert(item.number).second) {
            Error(String("local id ") + String::CreateFromInt(item.number) + " used twice in dialog " +
                  String::CreateFromInt(m_current.item.number));
            return;
        }
        // A String line without text= is stored as an empty text.
        if (isString) m_current.strings[item.number] = item.GetText();
        else m_current.controls.push_back(std::move(item));
    }

    ResourceSet& m_set;
    // Both references are bound to ParseText's arguments, so a Parser must not outlive that call.
    const String& m_file;
    const String& m_directory;
    int m_line = 0;
    std::vector<Token> m_tokens;  // the line being read
    std::string m_word;           // its first word, empty when it starts with no bare word
    // The dialog being read, if any, and whether it is kept at its end.
    DialogResource m_current;
    bool m_inDialog = false;
    bool m_keepDialog = false;
    std::set<std::uint32_t> m_controlIds, m_stringIds;
};

bool ResourceSet::ParseText(const String& text, const String& fileName, const String& directory) {
    std::size_t errorsBefore = m_errors.size();
    // A new Parser restarts the line count and dialog state, while duplicates are still found
    // across files because the numbers live in the set.
    Parser(*this, fileName, directory).Run(text);
    return m_errors.size() == errorsBefore;
}
