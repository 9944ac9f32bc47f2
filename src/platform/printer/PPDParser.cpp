#include "platform/printer/PPDParser.hpp"

#include "platform/printer/PPDLexer.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// *Include may nest this deep; deeper includes (and so include loops) are
// skipped.
constexpr int kMaxIncludeDepth = 8;
// Files larger than this are not PPD files; reading stops there.
constexpr std::size_t kMaxFileSize = 64u << 20;

bool readFile(const std::string& path, std::string& out) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like every other file that is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::size_t want = static_cast<std::size_t>(st.st_size);
    if (want > kMaxFileSize)
        want = kMaxFileSize;
    out.resize(want);
    std::size_t got = 0;
    while (got < want) {
        ssize_t n = ::read(fd, out.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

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

}  // namespace

// ---------------------------------------------------------------------------
// PPDKey

const PPDValue* PPDKey::getValue(int n) const {
    if (n < 0 || n >= static_cast<int>(m_aValues.size()))
        return nullptr;
    return &m_aValues[static_cast<std::size_t>(n)];
}

const PPDValue* PPDKey::getValue(const String& option) const { return findValue(option.view()); }

const PPDValue* PPDKey::findValue(std::string_view option) const {
    if (!m_aIndex.empty()) {
        auto it = std::lower_bound(m_aIndex.begin(), m_aIndex.end(), option,
                                   [](const IndexEntry& e, std::string_view o) { return e.first < o; });
        return it != m_aIndex.end() && it->first == option ? &m_aValues[it->second] : nullptr;
    }
    for (const PPDValue& v : m_aValues)
        if (v.m_aOption.view() == option)
            return &v;
    return nullptr;
}

void PPDKey::buildIndex() {
    // A repeated option keyword keeps its first definition; repeated main
    // keywords without options ("*cupsFilter") all stay.
    constexpr std::size_t kLinear = 12;
    if (m_aValues.size() <= 1)
        return;
    if (m_aValues.size() <= kLinear) {
        for (std::size_t i = 1; i < m_aValues.size();) {
            bool dup = false;
            if (!m_aValues[i].m_aOption.IsEmpty())
                for (std::size_t j = 0; j < i && !dup; ++j)
                    dup = m_aValues[j].m_aOption == m_aValues[i].m_aOption;
            if (dup)
                m_aValues.erase(m_aValues.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        return;
    }
    // Larger keys get a sorted index (option, position); equal options sort
    // by position, so the first of them is the one kept.
    auto build = [this] {
        m_aIndex.clear();
        m_aIndex.reserve(m_aValues.size());
        for (std::size_t i = 0; i < m_aValues.size(); ++i)
            m_aIndex.emplace_back(m_aValues[i].m_aOption.view(), static_cast<std::uint32_t>(i));
        std::sort(m_aIndex.begin(), m_aIndex.end());
    };
    build();
    std::vector<bool> drop(m_aValues.size(), false);
    bool dropped = false;
    for (std::size_t i = 1; i < m_aIndex.size(); ++i)
        if (!m_aIndex[i].first.empty() && m_aIndex[i].first == m_aIndex[i - 1].first) {
            drop[m_aIndex[i].second] = true;
            dropped = true;
        }
    if (dropped) {
        std::vector<PPDValue> kept;
        kept.reserve(m_aValues.size());
        for (std::size_t i = 0; i < m_aValues.size(); ++i)
            if (!drop[i])
                kept.push_back(std::move(m_aValues[i]));
        m_aValues = std::move(kept);
        // The views pointed into the old strings: index the kept ones.
        build();
    }
    // From here on the values stay put, and so do the views into them.
}

// ---------------------------------------------------------------------------
// The parse of one file (with its includes) into a PPDParser.

class PPDReader {
public:
    explicit PPDReader(PPDParser& parser) : m_rParser(parser) {}

    bool readFile(const std::string& path, int depth);
    void finish();

private:
    // Views into m_aFiles, which keeps every file read until finish.
    struct RawDefault {
        std::string_view key;
        std::string_view option;
    };

    void statement(const ppd::Statement& st, const std::string& path, int depth);
    void include(std::string_view name, const std::string& path, int depth);

    PPDParser& m_rParser;
    std::deque<std::string> m_aFiles;
    std::vector<std::string_view> m_aConstraints;
    std::vector<RawDefault> m_aDefaults;
    std::string m_aEncoding;
    std::string m_aNickName, m_aModelName, m_aShortNickName;
    bool m_bHaveNickName = false, m_bHaveModelName = false, m_bHaveShortNickName = false;
    bool m_bIsPPD = false;
    PPDKey* m_pLastKey = nullptr;
};

bool PPDReader::readFile(const std::string& path, int depth) {
    std::string& data = m_aFiles.emplace_back();
    if (!::readFile(path, data))
        return false;
    std::size_t pos = 0;
    ppd::Statement st;
    while (ppd::nextStatement(data, pos, st, true) == ppd::LexResult::Statement)
        statement(st, path, depth);
    return true;
}

void PPDReader::include(std::string_view name, const std::string& path, int depth) {
    if (depth >= kMaxIncludeDepth || name.empty())
        return;
    std::string target;
    if (name.front() == '/') {
        target = std::string(name);
    } else {
        // Relative to the directory of the including file.
        std::size_t slash = path.rfind('/');
        target = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        target += name;
    }
    readFile(target, depth + 1);
}

void PPDReader::statement(const ppd::Statement& st, const std::string& path, int depth) {
    std::string_view kw = st.keyword;
    switch (kw.front()) {
    case 'C':
        if (kw == "CloseUI" || kw == "CloseGroup" || kw == "CloseSubGroup")
            return;
        break;
    case 'D':
        if (kw.size() > 7 && kw.starts_with("Default")) {
            m_aDefaults.push_back({kw.substr(7), st.value});
            return;
        }
        break;
    case 'I':
        if (kw == "Include") {
            include(st.value, path, depth);
            return;
        }
        break;
    case 'J':
        if (kw == "JCLCloseUI")
            return;
        if (kw != "JCLOpenUI")
            break;
        [[fallthrough]];
    case 'O':
        if (kw == "OpenUI" || kw == "JCLOpenUI") {
            std::string_view name = st.option;
            if (name.starts_with('*'))
                name.remove_prefix(1);
            if (name.empty())
                return;
            PPDKey* key = m_rParser.getOrCreateKey(name);
            key->m_bUIKey = true;
            if (!st.translation.empty())
                key->m_aTranslation = String(std::string(st.translation));
            if (st.value == "PickOne")
                key->m_eUIType = PPDKey::UIType::PickOne;
            else if (st.value == "PickMany")
                key->m_eUIType = PPDKey::UIType::PickMany;
            else if (st.value == "Boolean")
                key->m_eUIType = PPDKey::UIType::Boolean;
            return;
        }
        if (kw == "OpenGroup" || kw == "OpenSubGroup")
            return;
        if (kw == "OrderDependency") {
            // "10 AnySetup *PageSize" (the format also allows an option after
            // the key, which changes nothing here).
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
            PPDKey* key = m_rParser.getOrCreateKey(name);
            key->m_fOrder = order;
            key->m_aSection = String(std::string(section));
            return;
        }
        break;
    case 'L':
        if (kw == "LanguageEncoding")
            m_aEncoding = std::string(st.value);
        break;
    case 'M':
        if (kw == "ModelName" && !m_bHaveModelName) {
            m_bHaveModelName = true;
            m_aModelName = std::string(st.value);
        }
        break;
    case 'N':
        if (kw == "NickName" && !m_bHaveNickName) {
            m_bHaveNickName = true;
            m_aNickName = std::string(st.value);
        } else if (kw == "NonUIConstraints") {
            m_aConstraints.push_back(st.value);
            return;
        }
        break;
    case 'P':
        if (kw == "PPD-Adobe")
            m_bIsPPD = true;
        break;
    case 'S':
        if (kw == "ShortNickName" && !m_bHaveShortNickName) {
            m_bHaveShortNickName = true;
            m_aShortNickName = std::string(st.value);
        }
        break;
    case 'U':
        if (kw == "UIConstraints") {
            m_aConstraints.push_back(st.value);
            return;
        }
        break;
    default:
        break;
    }

    // Values of one key mostly come in a row: try the last key first.
    PPDKey* key = m_pLastKey && m_pLastKey->m_aName.view() == kw ? m_pLastKey : m_rParser.getOrCreateKey(kw);
    m_pLastKey = key;
    // Repeated option keywords are dropped in finish.
    PPDValue& value = key->m_aValues.emplace_back();
    value.m_aOption = String(st.option);
    if (!st.translation.empty())
        value.m_aTranslation = String(std::string(st.translation));
    value.m_aCode = String(st.value);
}

void PPDReader::finish() {
    PPDParser& p = m_rParser;
    // Translations: hex substrings, then the file's encoding to UTF-8.
    auto fix = [this](String& s) {
        if (s.IsEmpty())
            return;
        std::string_view v = s.view();
        bool plain = true;
        for (char c : v)
            if (c == '<' || static_cast<unsigned char>(c) >= 0x80) {
                plain = false;
                break;
            }
        if (!plain)
            s = String(ppd::toUtf8(ppd::decodeHex(v), m_aEncoding));
    };
    for (auto& key : p.m_aKeys) {
        fix(key->m_aTranslation);
        for (PPDValue& v : key->m_aValues)
            fix(v.m_aTranslation);
        key->buildIndex();
    }

    // Defaults: the first *Default line of a key counts.
    for (const RawDefault& d : m_aDefaults) {
        auto it = p.m_aKeyMap.find(d.key);
        if (it == p.m_aKeyMap.end())
            continue;
        PPDKey* key = it->second;
        if (!key->m_aDefaultOption.IsEmpty())
            continue;
        key->m_aDefaultOption = String(d.option);
        key->m_pDefault = key->getValue(key->m_aDefaultOption);
    }

    // Constraints: "*Key1 [Option1] *Key2 [Option2]".
    const PPDKey* lastKey[2] = {nullptr, nullptr};
    for (std::string_view v : m_aConstraints) {
        std::string_view words[4];
        int n = 0;
        std::size_t i = 0;
        bool bad = false;
        while (i < v.size()) {
            // Blanks, tabs and line ends (any control byte) separate words.
            while (i < v.size() && static_cast<unsigned char>(v[i]) <= ' ')
                ++i;
            std::size_t s = i;
            while (i < v.size() && static_cast<unsigned char>(v[i]) > ' ')
                ++i;
            if (s == i)
                break;
            if (n == 4) {
                bad = true;
                break;
            }
            words[n++] = v.substr(s, i - s);
        }
        if (bad || n < 2 || !words[0].starts_with('*'))
            continue;
        PPDConstraint pc;
        int w = 0;
        bool ok = true;
        for (int side = 0; side < 2 && ok; ++side) {
            if (w >= n || !words[w].starts_with('*')) {
                ok = false;
                break;
            }
            // Constraint lines come in runs over the same keys.
            std::string_view name = words[w].substr(1);
            const PPDKey*& cached = lastKey[side];
            if (!cached || cached->m_aName.view() != name) {
                auto it = p.m_aKeyMap.find(name);
                cached = it == p.m_aKeyMap.end() ? nullptr : it->second;
            }
            if (!cached) {
                ok = false;
                break;
            }
            const PPDKey* key = cached;
            ++w;
            const PPDValue* opt = nullptr;
            if (w < n && !words[w].starts_with('*')) {
                opt = key->findValue(words[w]);
                if (!opt)
                    ok = false;  // names an option the key lacks: can never apply
                ++w;
            }
            (side == 0 ? pc.m_pKey1 : pc.m_pKey2) = key;
            (side == 0 ? pc.m_pOption1 : pc.m_pOption2) = opt;
        }
        if (ok && w == n)
            p.m_aConstraints.push_back(pc);
    }

    std::string name;
    if (m_bHaveNickName)
        name = m_aNickName;
    else if (m_bHaveModelName)
        name = m_aModelName;
    else if (m_bHaveShortNickName)
        name = m_aShortNickName;
    p.m_aPrinterName = String(ppd::toUtf8(ppd::decodeHex(name), m_aEncoding));

    p.m_pPaperDimension = p.getKey(String("PaperDimension"));
    p.m_pImageableArea = p.getKey(String("ImageableArea"));
    p.m_pPageSize = p.getKey(String("PageSize"));
}

// ---------------------------------------------------------------------------
// PPDParser

PPDParser::~PPDParser() = default;

PPDKey* PPDParser::getOrCreateKey(std::string_view name) {
    auto it = m_aKeyMap.find(name);
    if (it != m_aKeyMap.end())
        return it->second;
    auto key = std::make_unique<PPDKey>();
    key->m_aName = String(name);
    key->m_nIndex = static_cast<int>(m_aKeys.size());
    PPDKey* raw = key.get();
    m_aKeys.push_back(std::move(key));
    m_aKeyMap.emplace(raw->m_aName.view(), raw);
    return raw;
}

std::unique_ptr<PPDParser> PPDParser::parseFile(const String& path) {
    std::unique_ptr<PPDParser> parser(new PPDParser());
    parser->m_aFile = path;
    PPDReader reader(*parser);
    if (!reader.readFile(path.str(), 0))
        return nullptr;
    if (!parser->getKey(String("PPD-Adobe")))
        return nullptr;
    reader.finish();
    return parser;
}

String PPDParser::getPPDPrinterName(const String& path) {
    int fd = ::open(path.GetBuffer(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return String();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return String();
    }
    std::string buf;
    std::size_t filled = 0;
    std::size_t pos = 0;
    bool eof = false;
    std::string encoding, model, shortNick;
    bool haveModel = false, haveShort = false;
    std::string result;
    bool found = false;
    std::size_t chunk = 8192;
    while (!found) {
        if (!eof) {
            // Drop what has been read, keep the unfinished statement.
            if (pos > 0) {
                buf.erase(0, pos);
                filled -= pos;
                pos = 0;
            }
            if (buf.size() < filled + chunk)
                buf.resize(filled + chunk);
            ssize_t n;
            do
                n = ::read(fd, buf.data() + filled, buf.size() - filled);
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                eof = true;
            else
                filled += static_cast<std::size_t>(n);
            if (filled > kMaxFileSize)
                eof = true;
        }
        std::string_view view(buf.data(), filled);
        ppd::Statement st;
        ppd::LexResult r;
        while ((r = ppd::nextStatement(view, pos, st, eof)) == ppd::LexResult::Statement) {
            std::string_view kw = st.keyword;
            if (kw == "NickName") {
                result = std::string(st.value);
                found = true;
                break;
            }
            if (kw == "ModelName" && !haveModel) {
                model = std::string(st.value);
                haveModel = true;
            } else if (kw == "ShortNickName" && !haveShort) {
                shortNick = std::string(st.value);
                haveShort = true;
            } else if (kw == "LanguageEncoding") {
                encoding = std::string(st.value);
            }
        }
        if (found || (r == ppd::LexResult::End && eof))
            break;
        // A long quoted value is still open: read at least as much again as
        // is pending, so that it is not scanned anew for every small chunk.
        chunk = std::max<std::size_t>(8192, filled - pos);
    }
    ::close(fd);
    if (!found)
        result = haveModel ? model : shortNick;
    return String(ppd::toUtf8(ppd::decodeHex(result), encoding));
}

const PPDParser* PPDParser::getParser(const String& name) {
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
    std::unique_ptr<PPDParser> parser = parseFile(String(base + ".PPD"));
    if (!parser)
        parser = parseFile(String(base + ".PS"));
    if (!parser)
        return nullptr;  // not cached: a driver imported later is found then
    const PPDParser* result = parser.get();
    cache.emplace(name.str(), std::move(parser));
    return result;
}

const PPDKey* PPDParser::getKey(const String& name) const {
    auto it = m_aKeyMap.find(name.view());
    return it == m_aKeyMap.end() ? nullptr : it->second;
}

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
    if (!v || readNumbers(v->getCode().view(), d, 2) != 2)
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
            if (readNumbers(v.getCode().view(), d, 2) != 2)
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
    if (!dim || !area || readNumbers(dim->getCode().view(), d, 2) != 2 || readNumbers(area->getCode().view(), a, 4) != 4)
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
