/*
 * Builds a font's XLFD by filling an array of 15 name tokens with defaults and overwriting some of
 * them from the font's header lines. GetXLFDFromFontFile skips to the /FontInfo line, then hands
 * each line to examine, which passes it to the take function for its keyword. Tokens are
 * overwritten in file order, so a later line wins over an earlier one, and join makes the final
 * text.
 */
#include "fonts/XlfdName.hpp"

#include "fonts/FontFileLines.hpp"
#include "platform/tools/DirEntry.hpp"

#include <array>
#include <string>

namespace {

// The XLFD fields this file changes, as token numbers.
enum Field : std::size_t { Family = 2, Weight = 3, Slant = 4, SetWidth = 5, FieldCount = 15 };

using Xlfd = std::array<String, FieldCount>;

// Token 0 is empty so that join starts the name with '-'. A '-' inside the family would shift the
// fields after it, hence the blanks.
Xlfd templateName(const String& fullPath) {
    String family = DirEntry(fullPath).GetBase();
    family.SearchAndReplaceAll("-", " ");
    return {"", "misc", family, "medium", "r", "normal", "", "0", "0", "0", "0", "p", "0", "iso8859", "1"};
}

String join(const Xlfd& name) {
    String out = name[0];
    for (std::size_t i = 1; i < name.size(); ++i) out += "-" + name[i];
    return out;
}

// Family and, from the width words in it, the set width.
void takeFamily(Xlfd& name, String value) {
    value.EraseLeadingAndTrailingChars(' ');
    value.SearchAndReplaceAll("-", " ");
    value.ToLower();
    std::size_t pos;
    // The order of the tests matters: "semicondensed" also contains "condensed", so the longer
    // word must be looked for first.
    if ((pos = value.Search("heavy")) != String::NotFound) {
        value.Erase(pos, 5);
        name[SetWidth] = "expanded";
    } else if ((pos = value.Search("emicondensed")) != String::NotFound && pos > 0) {
        // the "s" before, the word and the character after it
        value.Erase(pos - 1, 14);
        name[SetWidth] = "semicondensed";
    } else if ((pos = value.Search("condensed")) != String::NotFound) {
        // Nine letters and the character after them: "foo condensed bold" becomes "foo bold".
        value.Erase(pos, 10);
        name[SetWidth] = "condensed";
    }
    name[Family] = value;
}

void takeItalicAngle(Xlfd& name, const std::string& line, std::size_t keyword) {
    // The integer part counts: -0.5 is upright.
    const int angle = String(line.substr(keyword + std::string_view("/ItalicAngle").size())).ToInt32();
    // An angle of -12 gives "i", 0 gives "r" and 12 gives "ri".
    name[Slant] = angle < 0 ? "i" : angle == 0 ? "r" : "ri";
}

void takeWeight(Xlfd& name, String value) {
    value.ToLower();
    struct Rule {
        const char* weight;
        const char* token;
    };
    static constexpr Rule exact[] = {
        {"bold", "bold"},   {"normal", "medium"}, {"medium", "medium"}, {"roman", "medium"},
        {"regular", "medium"}, {"book", "book"},  {"light", "light"},   {"black", "black"},
    };
    for (const Rule& r : exact) {
        if (value == r.weight) {
            name[Weight] = r.token;
            return;
        }
    }
    // Reached only without an exact match. "ultra bold" gives "ultrabold", while an unknown word
    // such as "thin" leaves the weight as it was.
    if (value.StartsWith("demi")) name[Weight] = "demi";
    else if (value.Search("bold") != String::NotFound && value.Search("ultra") != String::NotFound)
        name[Weight] = "ultrabold";
}

// The letters act from left to right and case counts: "NB" first sets medium and normal width,
// then B makes the weight bold.
void takeVPStyle(Xlfd& name, const String& value) {
    for (char c : value.view()) {
        switch (c) {
        case 'B': name[Weight] = "bold"; break;
        case 'I': name[Weight] = "medium"; name[Slant] = "i"; break;
        case 'N': name[Weight] = "medium"; name[SetWidth] = "normal"; break;
        case 'T': name[Weight] = "bold"; name[Slant] = "i"; break;
        default: break;
        }
    }
}

// Acts on the first of the keywords the line holds, in this order.
void examine(Xlfd& name, const std::string& line) {
    String value;
    std::size_t pos;
    if (line.find("/FamilyName") != std::string::npos) {
        // Without a value in parentheses the field keeps what it had.
        if (ParenthesisedValue(line, value)) takeFamily(name, value);
    } else if ((pos = line.find("/ItalicAngle")) != std::string::npos) {
        takeItalicAngle(name, line, pos);
    } else if (line.find("/Weight") != std::string::npos) {
        if (ParenthesisedValue(line, value)) takeWeight(name, value);
    } else if (line.find("/VPStyle") != std::string::npos) {
        if (ParenthesisedValue(line, value)) takeVPStyle(name, value);
    }
}

}  // namespace

String GetXLFDFromFontFile(const String& fullPath) {
    Xlfd name = templateName(fullPath);
    FontFileLines in(fullPath);
    std::string line;
    bool inFontInfo = false;
    while (!inFontInfo && in.Next(line)) inFontInfo = line.find("/FontInfo") != std::string::npos;
    if (!inFontInfo) return join(name);
    while (in.Next(line)) {
        // Examined before the test for "eexec", so a keyword on that last line still counts.
        examine(name, line);
        if (line.find("eexec") != std::string::npos) break;
    }
    return join(name);
}
