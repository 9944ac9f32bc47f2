#include "platform/printer/PPDParser.hpp"

#include "platform/printer/PPDLexer.hpp"
#include "platform/printer/PPDSource.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Reads up to n numbers (integers or reals) from text.
int readNumbers(std::string_view text, double* out, int n) {
    int count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (count < n && p < end) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        if (p == end)
            break;
        double v = 0;
        auto [q, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || q == p)
            break;
        out[count++] = v;
        p = q;
    }
    return count;
}

int toPoints(double v) { return static_cast<int>(std::lround(v)); }

// The first byte at or after p that is a blank or a control byte, or end.
// Sixteen bytes at a time where the processor has SSE2, then eight: the
// words of constraint lines are half the statements of many files.
const char* wordEnd(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(' ');
    for (; end - p >= 16; p += 16) {
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes up to ' ', unsigned: min(w, ' ') == w.
        if (int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(w, space), w)))
            return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; end - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        // High bit set in the lowest byte of w that is below 0x21 (bytes of
        // 0x80 and above are words' own).
        std::uint64_t low = (w - kOnes * 0x21) & ~w & kHigh;
        if (low)
            return p + (__builtin_ctzll(low) >> 3);
    }
    while (p < end && static_cast<unsigned char>(*p) > ' ')
        ++p;
    return p;
}

// Text that needs no decoding: no hex substring, no 8-bit byte.
bool isPlain(std::string_view text) {
    for (char c : text)
        if (c == '<' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// PPDValue

const PPDValue::Strings& PPDValue::made() const {
    if (!m_pMade)
        m_pMade.reset(new Strings{String(m_vOption), String(m_vTranslation), String(m_vCode)});
    return *m_pMade;
}

// ---------------------------------------------------------------------------
// PPDKey

const PPDValue* PPDKey::getValue(int n) const {
    if (n < 0 || n >= static_cast<int>(m_aValues.size()))
        return nullptr;
    return &m_aValues[static_cast<std::size_t>(n)];
}

const PPDValue* PPDKey::getValue(const String& option) const {
    return findValue(option.view(), ppd::hashName(option.view()));
}

const PPDValue* PPDKey::findValue(std::string_view option, std::uint32_t hash) const {
    if (!m_pParser)
        return nullptr;
    std::uint32_t at = m_pParser->m_aIndex.find(m_nScope, option, hash);
    return at == ppd::NameIndex::kNone ? nullptr : &m_aValues[at];
}

// ---------------------------------------------------------------------------
// The parse of one file (with its includes) into a PPDParser.

class PPDReader {
public:
    explicit PPDReader(PPDParser& parser) : m_rParser(parser) {}

    // Reads the file at path; false, with the reason in whyNot, when it
    // cannot be read.
    bool readFirst(const std::string& path, std::string& whyNot);
    void finish();

private:
    using Handler = void (PPDReader::*)(const ppd::Statement&);
    struct HandlerEntry {
        std::string_view keyword;
        Handler handler;
        bool prefix;  // the keyword starts with it ("DefaultPageSize")
    };
    static const HandlerEntry kHandlers[];
    static Handler handlerFor(std::string_view keyword);

    // Views into the parser's text.
    struct RawValue {
        PPDKey* key;
        std::uint32_t scope;  // the key's scope when it was read
        std::string_view option, translation, code;
    };
    struct RawDefault {
        std::string_view key;
        std::string_view option;
    };

    void readFile(ppd::SourceFile& file, const std::string& path, int depth);
    // A copy of text in the parser's arena.
    std::string_view keep(std::string_view text);

    // Statement handlers, chosen by keyword through kHandlers.
    void onChoice(const ppd::Statement& st);
    void onIgnored(const ppd::Statement&) {}
    void onOpenUI(const ppd::Statement& st);
    void onCloseUI(const ppd::Statement&) { m_pOpenKey = nullptr; }
    void onDefault(const ppd::Statement& st);
    void onOrderDependency(const ppd::Statement& st);
    void onConstraint(const ppd::Statement& st) { m_aConstraints.push_back(st.value); }
    void onInclude(const ppd::Statement& st);
    void onLanguageEncoding(const ppd::Statement& st);
    void onPrinterName(const ppd::Statement& st);

    // Finishing steps, in this order.
    void placeValues();
    void fixTranslations();
    void resolveDefaults();
    void resolveConstraints();
    bool resolveConstraint(std::string_view text, PPDConstraint& out);
    void choosePrinterName();
    void findPaperKeys();

    PPDParser& m_rParser;
    ppd::SourceSet m_aSources;
    // The free part of the arena's last block.
    char* m_pArena = nullptr;
    std::size_t m_nArenaLeft = 0;
    // Some value's translation has hex substrings or 8-bit bytes.
    bool m_bFixValues = false;
    std::vector<RawValue> m_aValues;
    std::vector<std::string_view> m_aConstraints;
    std::vector<RawDefault> m_aDefaults;
    std::string m_aEncoding;
    ppd::PrinterNameChoice m_aName;
    // The file being read, for its *Include lines.
    const std::string* m_pPath = nullptr;
    int m_nDepth = 0;
    PPDKey* m_pLastKey = nullptr;
    // The key whose *OpenUI block is open, or null.
    PPDKey* m_pOpenKey = nullptr;
    // The sides of the last constraint resolved.
    struct Side {
        const PPDKey* key = nullptr;
        const PPDValue* option = nullptr;
        std::string_view name;  // the key's name as this line has it
    };
    Side m_aLastSides[2];
};

// Keywords with a handler of their own, sorted; every other keyword is a
// choice (a value of its key).
const PPDReader::HandlerEntry PPDReader::kHandlers[] = {
    {"CloseGroup", &PPDReader::onIgnored, false},
    {"CloseSubGroup", &PPDReader::onIgnored, false},
    {"CloseUI", &PPDReader::onCloseUI, false},
    {"Default", &PPDReader::onDefault, true},
    {"Include", &PPDReader::onInclude, false},
    {"JCLCloseUI", &PPDReader::onCloseUI, false},
    {"JCLOpenUI", &PPDReader::onOpenUI, false},
    {"LanguageEncoding", &PPDReader::onLanguageEncoding, false},
    {"ModelName", &PPDReader::onPrinterName, false},
    {"NickName", &PPDReader::onPrinterName, false},
    {"NonUIConstraints", &PPDReader::onConstraint, false},
    {"OpenGroup", &PPDReader::onIgnored, false},
    {"OpenSubGroup", &PPDReader::onIgnored, false},
    {"OpenUI", &PPDReader::onOpenUI, false},
    {"OrderDependency", &PPDReader::onOrderDependency, false},
    {"ShortNickName", &PPDReader::onPrinterName, false},
    {"UIConstraints", &PPDReader::onConstraint, false},
};

PPDReader::Handler PPDReader::handlerFor(std::string_view keyword) {
    // The table's entries by first letter, so that a statement is matched
    // against two or three keywords at most.
    static const auto firstOf = [] {
        std::array<std::uint8_t, 257> at{};
        constexpr std::size_t n = std::size(kHandlers);
        for (int c = 256; c >= 0; --c) {
            std::size_t i = 0;
            while (i < n && static_cast<unsigned char>(kHandlers[i].keyword.front()) < c)
                ++i;
            at[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(i);
        }
        return at;
    }();
    auto c = static_cast<unsigned char>(keyword.front());
    for (std::size_t i = firstOf[c]; i < firstOf[c + 1u]; ++i) {
        const HandlerEntry& e = kHandlers[i];
        if (e.prefix ? keyword.size() > e.keyword.size() && keyword.starts_with(e.keyword) : keyword == e.keyword)
            return e.handler;
    }
    return &PPDReader::onChoice;
}

bool PPDReader::readFirst(const std::string& path, std::string& whyNot) {
    ppd::SourceFile file;
    if (!m_aSources.openFirst(path, file)) {
        whyNot = m_aSources.error();
        return false;
    }
    readFile(file, path, 0);
    return true;
}

void PPDReader::readFile(ppd::SourceFile& file, const std::string& path, int depth) {
    std::unique_ptr<char[]>& buffer = m_rParser.m_aText.emplace_back();
    std::size_t size = file.readAll(buffer);
    std::string_view data(buffer.get(), size);
    // About one key or value for every 256 bytes of a file: room for them
    // from the start, instead of growing the index step by step.
    if (depth == 0) {
        m_rParser.m_aIndex.reserve(size / 256);
        m_aValues.reserve(size / 256);
        m_aConstraints.reserve(size / 256);
    }
    const std::string* outerPath = m_pPath;
    int outerDepth = m_nDepth;
    m_pPath = &path;
    m_nDepth = depth;
    // A NUL has no place in keywords, and the option state buffer could not
    // hold it: a statement whose keywords hold one is dropped. Most files
    // hold none, and are not searched statement by statement.
    const bool nul = data.find('\0') != std::string_view::npos;
    std::size_t pos = 0;
    ppd::Statement st;
    // Statements come in runs of one keyword: its handler is kept.
    std::string_view lastKeyword;
    Handler handler = nullptr;
    // Only the first fault of the whole reading is kept: it is taken as
    // soon as it is met, before an *Include can read a later one.
    ppd::Fault fault;
    ppd::Fault* watch = m_rParser.m_aFault.file.IsEmpty() ? &fault : nullptr;
    auto takeFault = [&] {
        PPDParser::Fault& f = m_rParser.m_aFault;
        f.file = String(path);
        f.line = ppd::lineNumberAt(data, static_cast<std::size_t>(fault.at - data.data()));
        f.text = String(fault.kind == ppd::Fault::Kind::OpenQuote
                            ? "a quoted value is never closed: the rest of the file is part of it"
                            : "the line is no statement (a '*', a keyword and a colon) and was skipped");
        watch = nullptr;
    };
    while (ppd::nextStatement(data, pos, st, true, watch) == ppd::LexResult::Statement) {
        if (watch && fault.at)
            takeFault();
        constexpr auto npos = std::string_view::npos;
        if (nul && (st.keyword.find('\0') != npos || st.option.find('\0') != npos))
            continue;
        if (st.keyword != lastKeyword) {
            lastKeyword = st.keyword;
            handler = handlerFor(st.keyword);
        }
        (this->*handler)(st);
        // An included file may have taken the first fault.
        if (watch && !m_rParser.m_aFault.file.IsEmpty())
            watch = nullptr;
    }
    if (watch && fault.at)
        takeFault();
    m_pPath = outerPath;
    m_nDepth = outerDepth;
}

void PPDReader::onChoice(const ppd::Statement& st) {
    // Values of one key mostly come in a row: try the last key first.
    PPDKey* key = m_pLastKey && m_pLastKey->m_aName.view() == st.keyword ? m_pLastKey
                                                                          : m_rParser.getOrCreateKey(st.keyword, ppd::hashInText(st.keyword));
    m_pLastKey = key;
    // An option's choices are the lines of its *OpenUI block.
    if (key->m_bUIKey && key != m_pOpenKey)
        return;
    // A repeated option keyword keeps its first definition; repeated main
    // keywords without options ("*cupsFilter") all stay, the first of them
    // being the one that the empty option finds.
    if (m_rParser.m_aIndex.insert(key->m_nScope, st.option, ppd::hashInText(st.option), key->m_nRead) !=
            ppd::NameIndex::kNone &&
        !st.option.empty())
        return;
    ++key->m_nRead;
    m_aValues.push_back({key, key->m_nScope, st.option, st.translation, st.value});
    if (!m_bFixValues)
        m_bFixValues = !isPlain(st.translation);
}

void PPDReader::onOpenUI(const ppd::Statement& st) {
    std::string_view name = st.option;
    if (name.starts_with('*'))
        name.remove_prefix(1);
    if (name.empty())
        return;
    PPDKey* key = m_rParser.getOrCreateKey(name, ppd::hashInText(name));
    // Lines of its keyword before its block were no choices: they go, and
    // so do their entries in the index (the key's values get a new scope).
    if (!key->m_bUIKey && key->m_nRead > 0) {
        key->m_nRead = 0;
        key->m_nScope = ++m_rParser.m_nScopes;
    }
    key->m_bUIKey = true;
    m_pOpenKey = key;
    if (!st.translation.empty())
        key->m_aTranslation = String(std::string(st.translation));
    if (st.value == "PickOne")
        key->m_eUIType = PPDKey::UIType::PickOne;
    else if (st.value == "PickMany")
        key->m_eUIType = PPDKey::UIType::PickMany;
    else if (st.value == "Boolean")
        key->m_eUIType = PPDKey::UIType::Boolean;
}

void PPDReader::onDefault(const ppd::Statement& st) {
    // "*DefaultKey: Option", where the option may carry a translation
    // ("AutoSelect/AutoSelect") that names nothing.
    std::string_view option = st.value.substr(0, st.value.find('/'));
    while (!option.empty() && (option.back() == ' ' || option.back() == '\t'))
        option.remove_suffix(1);
    m_aDefaults.push_back({st.keyword.substr(7), option});
}

void PPDReader::onOrderDependency(const ppd::Statement& st) {
    // "10 AnySetup *PageSize" (the format also allows an option after the
    // key, which changes nothing here).
    std::string_view v = st.value;
    std::size_t star = v.find('*');
    if (star == std::string_view::npos)
        return;
    std::string_view head = v.substr(0, star);
    double order = 0;
    if (readNumbers(head, &order, 1) != 1)
        return;
    std::size_t sp = head.find_first_of(" \t");
    std::string_view section = sp == std::string_view::npos ? std::string_view() : head.substr(sp);
    section = TrimBlanks(section);
    std::string_view name = v.substr(star + 1);
    std::size_t e = name.find_first_of(" \t");
    if (e != std::string_view::npos)
        name = name.substr(0, e);
    if (name.empty())
        return;
    PPDKey* key = m_rParser.getOrCreateKey(name, ppd::hashInText(name));
    key->m_fOrder = order;
    key->m_aSection = String(std::string(section));
}

void PPDReader::onInclude(const ppd::Statement& st) {
    std::string target;
    ppd::SourceFile file;
    if (m_aSources.openInclude(st.value, *m_pPath, m_nDepth, target, file))
        readFile(file, target, m_nDepth + 1);
}

void PPDReader::onLanguageEncoding(const ppd::Statement& st) {
    m_aEncoding = std::string(st.value);
    onChoice(st);
}

void PPDReader::onPrinterName(const ppd::Statement& st) {
    m_aName.offer(st, m_aEncoding);
    onChoice(st);
}

void PPDReader::finish() {
    placeValues();
    fixTranslations();
    resolveDefaults();
    resolveConstraints();
    choosePrinterName();
    findPaperKeys();
    for (const std::string& cut : m_aSources.cuts())
        m_rParser.m_aWarnings.push_back(String(cut));
}

std::string_view PPDReader::keep(std::string_view text) {
    constexpr std::size_t kBlock = 16384;
    if (text.size() > m_nArenaLeft) {
        std::size_t size = std::max(kBlock, text.size());
        m_pArena = m_rParser.m_aText.emplace_back(new char[size]).get();
        m_nArenaLeft = size;
    }
    char* at = m_pArena;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    m_pArena += text.size();
    m_nArenaLeft -= text.size();
    return {at, text.size()};
}

void PPDReader::placeValues() {
    // Each key's values in one allocation of the right size; the lines of
    // a dropped scope are left out.
    for (auto& key : m_rParser.m_aKeys)
        key->m_aValues.reserve(key->m_nRead);
    for (const RawValue& raw : m_aValues) {
        if (raw.scope != raw.key->m_nScope)
            continue;
        PPDValue& value = raw.key->m_aValues.emplace_back();
        value.m_vOption = raw.option;
        value.m_vTranslation = raw.translation;
        value.m_vCode = raw.code;
    }
    m_aValues = std::vector<RawValue>();
}

void PPDReader::fixTranslations() {
    // Hex substrings, then the file's encoding to UTF-8.
    for (auto& key : m_rParser.m_aKeys) {
        if (!isPlain(key->m_aTranslation.view()))
            key->m_aTranslation = String(ppd::toUtf8(ppd::decodeHex(key->m_aTranslation.view()), m_aEncoding));
        if (m_bFixValues)
            for (PPDValue& v : key->m_aValues)
                if (!isPlain(v.m_vTranslation))
                    v.m_vTranslation = keep(ppd::toUtf8(ppd::decodeHex(v.m_vTranslation), m_aEncoding));
    }
}

void PPDReader::resolveDefaults() {
    for (const RawDefault& d : m_aDefaults) {
        PPDKey* key = m_rParser.findKey(d.key, ppd::hashInText(d.key));
        if (!key)
            continue;
        // The first *Default line of a key counts.
        if (key->m_bDefaultSeen)
            continue;
        key->m_bDefaultSeen = true;
        key->m_aDefaultOption = String(d.option);
        key->m_pDefault = key->findValue(d.option, ppd::hashInText(d.option));
    }
}

void PPDReader::resolveConstraints() {
    m_rParser.m_aConstraints.reserve(m_aConstraints.size());
    for (std::string_view v : m_aConstraints) {
        PPDConstraint pc;
        if (resolveConstraint(v, pc))
            m_rParser.m_aConstraints.push_back(pc);
    }
}

bool PPDReader::resolveConstraint(std::string_view text, PPDConstraint& out) {
    // "*Key1 [Option1] *Key2 [Option2]"; blanks, tabs and line ends (any
    // control byte) separate words.
    std::string_view words[4];
    int n = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
        while (p < end && separates(*p))
            ++p;
        if (p == end)
            break;
        const char* s = p;
        p = wordEnd(p, end);
        if (n == 4)
            return false;
        words[n++] = std::string_view(s, static_cast<std::size_t>(p - s));
    }
    int w = 0;
    for (int side = 0; side < 2; ++side) {
        if (w >= n || !words[w].starts_with('*'))
            return false;
        std::string_view name = words[w++].substr(1);
        // Constraint lines come in runs over the same keys and options, and
        // in pairs with the sides swapped: the last line's sides are tried
        // before the index.
        const PPDKey* key = nullptr;
        for (const Side& r : m_aLastSides)
            if (r.key && ppd::sameInText(r.name, name)) {
                key = r.key;
                break;
            }
        if (!key && !(key = m_rParser.findKey(name, ppd::hashInText(name))))
            return false;  // names a key the file lacks: can never apply
        const PPDValue* option = nullptr;
        if (w < n && !words[w].starts_with('*')) {
            std::string_view word = words[w++];
            for (const Side& r : m_aLastSides)
                if (r.key == key && r.option && ppd::sameInText(r.option->m_vOption, word)) {
                    option = r.option;
                    break;
                }
            if (!option && !(option = key->findValue(word, ppd::hashInText(word))))
                return false;  // names an option the key lacks: can never apply
        }
        m_aLastSides[side] = {key, option, name};
        (side == 0 ? out.m_pKey1 : out.m_pKey2) = key;
        (side == 0 ? out.m_pOption1 : out.m_pOption2) = option;
    }
    return w == n;
}

void PPDReader::choosePrinterName() { m_rParser.m_aPrinterName = String(m_aName.name()); }

void PPDReader::findPaperKeys() {
    PPDParser& p = m_rParser;
    p.m_pPaperDimension = p.getKey(String("PaperDimension"));
    p.m_pImageableArea = p.getKey(String("ImageableArea"));
    p.m_pPageSize = p.getKey(String("PageSize"));
}

// ---------------------------------------------------------------------------
// PPDParser

PPDParser::~PPDParser() = default;

PPDKey* PPDParser::getOrCreateKey(std::string_view name, std::uint32_t hash) {
    // The name is interned as the key's own, which the index views.
    std::uint32_t at = m_aIndex.find(0, name, hash);
    if (at != ppd::NameIndex::kNone)
        return m_aKeys[at].get();
    auto key = std::make_unique<PPDKey>();
    key->m_aName = String(name);
    key->m_nIndex = static_cast<int>(m_aKeys.size());
    key->m_pParser = this;
    key->m_nScope = ++m_nScopes;
    PPDKey* raw = key.get();
    m_aKeys.push_back(std::move(key));
    m_aIndex.insert(0, raw->m_aName.view(), hash, static_cast<std::uint32_t>(raw->m_nIndex));
    return raw;
}

PPDKey* PPDParser::findKey(std::string_view name, std::uint32_t hash) const {
    std::uint32_t at = m_aIndex.find(0, name, hash);
    return at == ppd::NameIndex::kNone ? nullptr : m_aKeys[at].get();
}

std::unique_ptr<PPDParser> PPDParser::parseFile(const String& path, String* whyNot) {
    std::unique_ptr<PPDParser> parser(new PPDParser());
    parser->m_aFile = path;
    PPDReader reader(*parser);
    std::string why;
    if (!reader.readFirst(path.str(), why)) {
        if (whyNot)
            *whyNot = String(why);
        return nullptr;
    }
    if (!parser->getKey(String("PPD-Adobe"))) {
        if (whyNot)
            *whyNot = path + String(": no *PPD-Adobe line, not a PPD file");
        return nullptr;
    }
    reader.finish();
    return parser;
}

namespace {

// The bytes of a file read so far, for the name scan. Not a std::string:
// growing one fills every new byte with zero first.
class ReadBuffer {
public:
    // Drops the first used bytes, makes room for at least more bytes after
    // the rest and reads into it. False at the end of the file.
    bool refill(ppd::SourceFile& file, std::size_t used, std::size_t more) {
        if (used > 0) {
            std::memmove(m_pData.get(), m_pData.get() + used, m_nSize - used);
            m_nSize -= used;
        }
        if (m_nCapacity < m_nSize + more) {
            std::unique_ptr<char[]> grown(new char[m_nSize + more]);
            if (m_nSize > 0)
                std::memcpy(grown.get(), m_pData.get(), m_nSize);
            m_pData = std::move(grown);
            m_nCapacity = m_nSize + more;
        }
        std::size_t n = file.read(m_pData.get() + m_nSize, m_nCapacity - m_nSize);
        m_nSize += n;
        return n > 0;
    }
    std::string_view view() const { return {m_pData.get(), m_nSize}; }

private:
    std::unique_ptr<char[]> m_pData;
    std::size_t m_nCapacity = 0;
    std::size_t m_nSize = 0;
};

// The printer name scan: reads statements until the name is settled (a
// *NickName) or the text ends, following *Include lines in place, with the
// same files and rules as the full parse.
class NameScan {
public:
    std::string run(const std::string& path) {
        ppd::SourceFile file;
        if (m_aSources.openFirst(path, file))
            scanFile(file, path, 0);
        return m_aSources.error().empty() ? m_aName.name() : std::string();
    }

private:
    // False when the name is settled and the scan stops.
    bool scanFile(ppd::SourceFile& file, const std::string& path, int depth);
    bool statement(const ppd::Statement& st, const std::string& path, int depth);

    ppd::SourceSet m_aSources;
    ppd::PrinterNameChoice m_aName;
    std::string m_aEncoding;
};

bool NameScan::scanFile(ppd::SourceFile& file, const std::string& path, int depth) {
    ReadBuffer buf;
    // The name comes early: in real files it ends before byte 3,600, so
    // one page is read first.
    std::size_t pos = 0, chunk = 4096;
    bool eof = false;
    for (;;) {
        if (!eof) {
            // Drop what has been read, keep the unfinished statement.
            eof = !buf.refill(file, pos, chunk);
            pos = 0;
        }
        std::string_view view = buf.view();
        ppd::Statement st;
        ppd::LexResult r;
        while ((r = ppd::nextStatement(view, pos, st, eof)) == ppd::LexResult::Statement)
            if (!statement(st, path, depth))
                return false;
        if (r == ppd::LexResult::End && eof)
            return true;
        if (r == ppd::LexResult::Incomplete && m_aName.offerUnfinished(st))
            return false;
        // A long quoted value is still open: read at least as much again as
        // is pending, so that it is not scanned anew for every small chunk.
        chunk = std::max<std::size_t>(8192, view.size() - pos);
    }
}

bool NameScan::statement(const ppd::Statement& st, const std::string& path, int depth) {
    if (st.keyword == "Include") {
        std::string target;
        ppd::SourceFile file;
        if (m_aSources.openInclude(st.value, path, depth, target, file))
            return scanFile(file, target, depth + 1);
        return true;
    }
    if (st.keyword == "LanguageEncoding")
        m_aEncoding = std::string(st.value);
    m_aName.offer(st, m_aEncoding);
    return !m_aName.settled();
}

}  // namespace

String PPDParser::getPPDPrinterName(const String& path) { return String(NameScan().run(path.str())); }

const PPDParser* PPDParser::getParser(const String& name, String* whyNot) {
    // The parsers of every driver asked for, kept for the life of the process.
    static std::unordered_map<std::string, std::unique_ptr<PPDParser>> cache;
    // A driver name is a file base name: anything that could lead out of
    // the driver directory is refused.
    if (name.IsEmpty() || name.Search('/') != String::NotFound || name.view().find('\0') != std::string_view::npos ||
        name == "." || name == "..")
        return nullptr;
    auto it = cache.find(name.str());
    if (it != cache.end())
        return it->second.get();
    const char* xppath = std::getenv("XPPATH");
    if (!xppath || !*xppath)
        return nullptr;
    std::string base = std::string(xppath) + "/ppds/" + name.str();
    String whyNotPPD, whyNotPS;
    std::unique_ptr<PPDParser> parser = parseFile(String(base + ".PPD"), &whyNotPPD);
    if (!parser)
        parser = parseFile(String(base + ".PS"), &whyNotPS);
    if (!parser) {
        // Not cached: a driver imported later is found then.
        if (whyNot)
            *whyNot = ::access((base + ".PPD").c_str(), F_OK) == 0 ? whyNotPPD : whyNotPS;
        return nullptr;
    }
    const PPDParser* result = parser.get();
    cache.emplace(name.str(), std::move(parser));
    return result;
}

const PPDKey* PPDParser::getKey(const String& name) const { return findKey(name.view(), ppd::hashName(name.view())); }

const PPDKey* PPDParser::getKey(int n) const {
    if (n < 0 || n >= static_cast<int>(m_aKeys.size()))
        return nullptr;
    return m_aKeys[static_cast<std::size_t>(n)].get();
}

bool PPDParser::hasKey(const PPDKey* key) const {
    return key && key->m_nIndex < static_cast<int>(m_aKeys.size()) &&
           m_aKeys[static_cast<std::size_t>(key->m_nIndex)].get() == key;
}

bool PPDParser::getPaperDimension(const String& paper, int& width, int& height) const {
    if (!m_pPaperDimension)
        return false;
    const PPDValue* v = m_pPaperDimension->getValue(paper);
    double d[2];
    if (!v || readNumbers(v->m_vCode, d, 2) != 2)
        return false;
    width = toPoints(d[0]);
    height = toPoints(d[1]);
    return true;
}

String PPDParser::getDefaultPaperDimension() const {
    int w, h;
    if (m_pPaperDimension && m_pPaperDimension->getDefaultValue() &&
        getPaperDimension(m_pPaperDimension->getDefaultValue()->getOption(), w, h))
        return m_pPaperDimension->getDefaultValue()->getOption();
    if (m_pPageSize && m_pPageSize->getDefaultValue() &&
        getPaperDimension(m_pPageSize->getDefaultValue()->getOption(), w, h))
        return m_pPageSize->getDefaultValue()->getOption();
    if (m_pPaperDimension)
        for (const PPDValue& v : m_pPaperDimension->m_aValues)
            if (getPaperDimension(v.getOption(), w, h))
                return v.getOption();
    return String();
}

String PPDParser::matchPaper(int width, int height) const {
    if (!m_pPaperDimension)
        return String();
    constexpr int kTolerance = 2;
    const PPDValue* best = nullptr;
    int bestDist = 0;
    for (int pass = 0; pass < 2 && !best; ++pass) {
        int w = pass == 0 ? width : height;
        int h = pass == 0 ? height : width;
        for (const PPDValue& v : m_pPaperDimension->m_aValues) {
            double d[2];
            if (readNumbers(v.m_vCode, d, 2) != 2)
                continue;
            int dw = std::abs(toPoints(d[0]) - w);
            int dh = std::abs(toPoints(d[1]) - h);
            if (dw > kTolerance || dh > kTolerance)
                continue;
            if (!best || dw + dh < bestDist) {
                best = &v;
                bestDist = dw + dh;
            }
        }
    }
    return best ? best->getOption() : String();
}

bool PPDParser::getMargins(const String& paper, int& left, int& right, int& top, int& bottom) const {
    if (!m_pPaperDimension || !m_pImageableArea)
        return false;
    const PPDValue* dim = m_pPaperDimension->getValue(paper);
    const PPDValue* area = m_pImageableArea->getValue(paper);
    double d[2], a[4];
    if (!dim || !area || readNumbers(dim->m_vCode, d, 2) != 2 || readNumbers(area->m_vCode, a, 4) != 4)
        return false;
    // ImageableArea is llx lly urx ury; an area that reaches past the paper
    // edge gives a margin of 0.
    auto margin = [](double m) { return m > 0 ? toPoints(m) : 0; };
    left = margin(a[0]);
    bottom = margin(a[1]);
    right = margin(d[0] - a[2]);
    top = margin(d[1] - a[3]);
    return true;
}
