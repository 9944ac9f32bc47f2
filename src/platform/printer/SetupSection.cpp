/*
 * Translates between a setup (the fixed part plus the PPD options held in a PPDContext) and the
 * text keys of the profile's selected group. One table pairs each fixed key with a getter and a
 * setter, and readGroup and writeGroup both walk it, so the two directions stay in step. PPD
 * options are handled after it by walking the parser's user keys. fillFromPPD supplies the
 * starting values and must run before readGroup, which changes only what the group gives.
 */
#include "platform/printer/SetupSection.hpp"

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/tools/Config.hpp"

#include <cctype>
#include <limits>

namespace setupsection {
namespace {

constexpr const char* kUserPaper = "User";

// A whole decimal number without sign that fits the field.
bool readNumber(const String& text, std::uint32_t max, std::uint32_t& out) {
    // Ten digits are enough for 4294967295, the largest 32-bit value, and keep the number well
    // inside long long, so the range check below sees the true value.
    if (text.IsEmpty() || text.Len() > 10)
        return false;
    // The cast matters: isdigit is undefined for a negative char, which a byte above 127 can be.
    for (char c : text.str())
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    long long v = text.ToInt64();
    if (v > max)
        return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

String boolText(bool b) { return b ? String("TRUE") : String("FALSE"); }
bool readBool(const String& text, bool& out) {
    // Only the first four characters count, in either case, so "true" and "TRUE " are both true.
    // Other text, such as "yes", reads as false and is still accepted; only empty text is refused.
    out = text.Copy(0, 4).EqualsIgnoreCase("TRUE");
    return !text.IsEmpty();
}

constexpr std::uint32_t kMax16 = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint32_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// Setters of the fixed part that take a number or a flag read from a key.
template <void (*Set)(XQemPrinterSetup*, std::uint16_t)>
bool setShort(XQemPrinterSetup& s, const String& v) {
    std::uint32_t n = 0;
    if (!readNumber(v, kMax16, n))
        return false;
    // Nothing is lost in the cast, since readNumber has refused values above 65535.
    Set(&s, static_cast<std::uint16_t>(n));
    return true;
}
template <void (*Set)(XQemPrinterSetup*, bool)>
bool setFlag(XQemPrinterSetup& s, const String& v) {
    bool b = false;
    if (!readBool(v, b))
        return false;
    Set(&s, b);
    return true;
}
void setInputSlot(XQemPrinterSetup* s, std::uint16_t slot) { s->nInputSlot = slot; }
// Adapts the numeric colour space setter to the bool signature that setFlag needs.
void setColor(XQemPrinterSetup* s, bool colour) { XQemSetColorSpace(s, colour ? 1 : 0); }

// One key of the fixed part: how it is written and how it is read back.
struct FieldKey {
    const char* name;
    String (*get)(const XQemPrinterSetup&);
    // Answers false and leaves the setup untouched when the text is not usable, so the value from
    // an earlier layer survives.
    bool (*set)(XQemPrinterSetup&, const String&);
};

// To add a setting, add one entry here; reading and writing both follow the table.
const FieldKey kFieldKeys[] = {
    {"Paper",
     [](const XQemPrinterSetup& s) {
         return s.nPaper == XQEM_PAPER_USER ? String(kUserPaper) : XQemGetPaperName(s.nPaper);
     },
     [](XQemPrinterSetup& s, const String& v) {
         std::uint16_t code = v == kUserPaper ? XQEM_PAPER_USER : XQemGetPaperCode(v);
         // XQemGetPaperCode answers the user code for unknown names too, so only the literal
         // "User" may yield it. "A6" is refused and the paper stays as it was.
         if (code == XQEM_PAPER_USER && v != kUserPaper)
             return false;
         s.nPaper = code;
         return true;
     }},
    {"PaperWidth", [](const XQemPrinterSetup& s) { return String::CreateFromInt(s.nPaperWidth); },
     [](XQemPrinterSetup& s, const String& v) { return readNumber(v, kMax32, s.nPaperWidth); }},
    {"PaperHeight", [](const XQemPrinterSetup& s) { return String::CreateFromInt(s.nPaperHeight); },
     [](XQemPrinterSetup& s, const String& v) { return readNumber(v, kMax32, s.nPaperHeight); }},
    {"Orientation", [](const XQemPrinterSetup& s) { return XQemGetOrientationName(s.nOrientation); },
     [](XQemPrinterSetup& s, const String& v) {
         // Unknown text maps to portrait, so the name is turned into a code and back to detect it:
         // "landscape" comes back as "Portrait", differs, and is refused.
         if (XQemGetOrientationName(XQemGetOrientation(v)) != v)
             return false;
         s.nOrientation = XQemGetOrientation(v);
         return true;
     }},
    {"Scale", [](const XQemPrinterSetup& s) { return String::CreateFromInt(s.nScale); },
     [](XQemPrinterSetup& s, const String& v) {
         std::uint32_t n = 0;
         // The field is signed, hence the lower limit than for the paper sizes.
         if (!readNumber(v, std::numeric_limits<std::int32_t>::max(), n))
             return false;
         s.nScale = static_cast<std::int32_t>(n);
         return true;
     }},
    {"PSLevel", [](const XQemPrinterSetup& s) { return String::CreateFromInt(XQemGetLanguageLevel(&s)); },
     setShort<XQemSetLanguageLevel>},
    {"Depth", [](const XQemPrinterSetup& s) { return String::CreateFromInt(XQemGetDepth(&s)); },
     setShort<XQemSetDepth>},
    {"Color", [](const XQemPrinterSetup& s) { return boolText(XQemGetColorSpace(&s) == 1); }, setFlag<setColor>},
    {"Compress", [](const XQemPrinterSetup& s) { return boolText(XQemGetBmpCompression(&s)); },
     setFlag<XQemSetBmpCompression>},
    {"InputSlot", [](const XQemPrinterSetup& s) { return String::CreateFromInt(s.nInputSlot); },
     setShort<setInputSlot>},
};

// The PPD's single-value keyword ("*LanguageLevel: "3"") as written.
String keywordValue(const PPDParser& parser, const char* name) {
    // A keyword that is absent or has no value reads as empty text.
    const PPDKey* key = parser.getKey(String(name));
    const PPDValue* value = key ? key->getValue(0) : nullptr;
    return value ? value->getCode() : String();
}

}  // namespace

void fillFromPPD(XQemPrinterSetup& setup, const PPDParser* parser) {
    // Level 2 stands when there is no parser or the PPD gives no level of at least 1.
    std::uint16_t highest = 2;
    bool colour = false;
    if (parser) {
        long level = keywordValue(*parser, "LanguageLevel").ToInt64();
        if (level >= 1)
            highest = static_cast<std::uint16_t>(level > 3 ? 3 : level);
        // Comparing four characters lets text after the word pass.
        colour = keywordValue(*parser, "ColorDevice").Copy(0, 4).EqualsIgnoreCase("TRUE");
    }
    setup.nLowestLevel = 1;
    setup.nHighestLevel = highest;
    setup.nLanguageLevel = highest;
    setup.nColorSpace = colour ? 1 : 0;
    setup.nDepth = colour ? 24 : 8;
    // Compressed bitmaps need the filters of level 2.
    setup.nBmpCompression = highest >= 2 ? 1 : 0;
    setup.nOrientation = XQEM_ORIENTATION_PORTRAIT;
    setup.nScale = 100;
    // Holds unless the PPD has a default paper with known dimensions. Even then the code stays at
    // user for a paper outside the table, and the width and height describe it.
    setup.nPaper = XQEM_PAPER_USER;
    if (parser) {
        String paper = parser->getDefaultPaperDimension();
        int width = 0, height = 0;
        if (!paper.IsEmpty() && parser->getPaperDimension(paper, width, height)) {
            setup.nPaper = XQemGetPaperCode(paper);
            setup.nPaperWidth = XQemPointsToMM100(width);
            setup.nPaperHeight = XQemPointsToMM100(height);
        }
    }
}

bool readGroup(const Config& profile, XQemPrinterSetup& setup, PPDContext& context) {
    for (const FieldKey& f : kFieldKeys) {
        String value = profile.ReadKey(String(f.name));
        // The setter's answer is ignored on purpose: an unreadable value counts as a missing one.
        // PSLevel is clamped to the range already in the setup, which is why fillFromPPD comes
        // first.
        if (!value.IsEmpty())
            f.set(setup, value);
    }
    if (const PPDParser* parser = context.getParser()) {
        for (int i = 0; i < parser->getKeyCount(); ++i) {
            const PPDKey* key = parser->getKey(i);
            if (!key->isUIKey())
                continue;
            String name = String(OptionPrefix) + key->getName();
            // A missing key and an empty one differ: missing keeps the context's value, empty sets
            // the option to nothing. An option name the PPD does not have is passed over.
            if (!profile.HasKey(name))
                continue;
            String option = profile.ReadKey(name);
            if (option.IsEmpty()) {
                context.setValue(key, nullptr, false);
            } else if (const PPDValue* value = key->getValue(option)) {
                context.setValue(key, value, false);
            }
        }
    }
    // Looks only at whether the key has text, not at whether it was a usable number; the option
    // key "PPD_InputSlot" does not count.
    return !profile.ReadKey(String("InputSlot")).IsEmpty();
}

bool writeGroup(Config& profile, const XQemPrinterSetup& setup, const PPDContext& context) {
    bool ok = true;
    // The write stands before "&& ok" so that one refused key does not stop the remaining ones
    // from being written.
    for (const FieldKey& f : kFieldKeys)
        ok = profile.WriteKey(String(f.name), f.get(setup)) && ok;
    if (const PPDParser* parser = context.getParser()) {
        for (int i = 0; i < parser->getKeyCount(); ++i) {
            const PPDKey* key = parser->getKey(i);
            if (!key->isUIKey())
                continue;
            const PPDValue* value = context.getValue(key);
            // An option without a value is written as an empty key, which readGroup turns back
            // into "set to nothing".
            ok = profile.WriteKey(String(OptionPrefix) + key->getName(), value ? value->getOption() : String()) && ok;
        }
    }
    return ok;
}

int inputSlotPosition(const PPDContext& context) {
    const PPDParser* parser = context.getParser();
    const PPDKey* key = parser ? parser->getKey(String("InputSlot")) : nullptr;
    const PPDValue* value = key ? context.getValue(key) : nullptr;
    if (!value)
        return -1;
    // Values are compared by address, so the context must hold the key's own PPDValue objects, as
    // readGroup gives it. The second value of the key has position 1.
    for (int i = 0; i < key->getValueCount(); ++i)
        if (key->getValue(i) == value)
            return i;
    return -1;
}

}  // namespace setupsection
