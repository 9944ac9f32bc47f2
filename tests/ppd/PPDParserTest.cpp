#include "platform/printer/PPDParser.hpp"

#include "support/PpdCorpus.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string dataDir() { return KestrelTestData() + "/ppd"; }

std::string fixture(const char* name) { return dataDir() + "/" + name; }

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> keyNames(const PPDParser& p) {
    std::vector<std::string> out;
    for (int i = 0; i < p.getKeyCount(); ++i)
        out.push_back(p.getKey(i)->getName().str());
    return out;
}

std::vector<std::string> options(const PPDKey* key) {
    std::vector<std::string> out;
    for (int i = 0; key && i < key->getValueCount(); ++i)
        out.push_back(key->getValue(i)->getOption().str());
    return out;
}

class BasicPPD : public ::testing::Test {
protected:
    void SetUp() override {
        parser = PPDParser::parseFile(String(fixture("basic.ppd")));
        ASSERT_NE(parser, nullptr);
    }
    const PPDKey* key(const char* name) const { return parser->getKey(String(name)); }
    std::unique_ptr<PPDParser> parser;
};

TEST_F(BasicPPD, KeysInFileOrderWithValuesInFileOrder) {
    using V = std::vector<std::string>;
    // Structural keywords (OpenUI, Default..., OrderDependency, constraints,
    // groups, End) are no keys; every other main keyword is, in file order.
    EXPECT_EQ(keyNames(*parser),
              (V{"PPD-Adobe", "FormatVersion", "FileVersion", "LanguageVersion", "LanguageEncoding", "PCFileName",
                 "Manufacturer", "Product", "ModelName", "ShortNickName", "NickName", "PSVersion", "ColorDevice",
                 "JCLBegin", "PageSize", "PageRegion", "ImageableArea", "PaperDimension", "InputSlot", "Duplex",
                 "JCLEconomode", "Stapler", "Resolution", "?Resolution", "Font", "cupsFilter"}));
    EXPECT_EQ(options(key("PageSize")), (V{"A4", "Letter", "Legal", "Env10"}));
    EXPECT_EQ(options(key("Duplex")), (V{"None", "DuplexNoTumble", "DuplexTumble"}));
    EXPECT_EQ(options(key("Font")), (V{"Courier", "Helvetica"}));
    // Repeated main keywords without option keep every line.
    ASSERT_EQ(key("cupsFilter")->getValueCount(), 2);
    EXPECT_EQ(key("cupsFilter")->getValue(1)->getCode(), "application/pdf 0 -");
    for (int i = 0; i < parser->getKeyCount(); ++i)
        EXPECT_EQ(parser->getKey(i)->getIndex(), i);
    EXPECT_EQ(parser->getKey(parser->getKeyCount()), nullptr);
    EXPECT_EQ(parser->getKey(String("NoSuchKey")), nullptr);
    EXPECT_EQ(key("PageSize")->getValue(String("A3")), nullptr);
    EXPECT_EQ(key("PageSize")->getValue(-1), nullptr);
}

TEST_F(BasicPPD, ValuesCodesAndTranslations) {
    const PPDValue* a4 = key("PageSize")->getValue(String("A4"));
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->getTranslation(), "A4 (210 x 297 mm)");  // hex substrings decoded
    EXPECT_EQ(a4->getCode(), "<</PageSize[595 842]/ImagingBBox null>>setpagedevice");  // code stays raw
    EXPECT_EQ(key("PageSize")->getValue(String("Legal"))->getTranslation(), "");
    EXPECT_EQ(key("PageSize")->getTranslation(), "Papierformat");
    // Latin-1 bytes, written raw or as hex, become UTF-8.
    EXPECT_EQ(key("InputSlot")->getValue(String("Manual"))->getTranslation(), "Manuelle Zuf\xC3\xBChrung");
    EXPECT_EQ(key("InputSlot")->getValue(String("Envelope"))->getTranslation(), "Umschl\xC3\xA4ge");
    // A quoted value over several lines keeps its line ends; "*End" is no key.
    EXPECT_EQ(key("Duplex")->getValue(String("DuplexNoTumble"))->getCode(),
              "\n  <</Duplex true\n    /Tumble false>> setpagedevice");
    EXPECT_EQ(key("JCLBegin")->getValue(0)->getCode(), "<1B>%-12345X@PJL JOB<0A>");
    EXPECT_EQ(key("Font")->getValue(String("Courier"))->getCode(), "Standard \"(002.004)\" Standard ROM");
    EXPECT_EQ(key("ColorDevice")->getValue(0)->getCode(), "False");
    EXPECT_EQ(key("NickName")->getValue(0)->getOption(), "");
    EXPECT_EQ(parser->getPrinterName(), "Testwerk Basic 1000 (v1)");
}

TEST_F(BasicPPD, UserInterfaceFlagTypesDefaultsAndOrder) {
    struct Case {
        const char* key;
        bool ui;
        PPDKey::UIType type;
        const char* defaultOption;  // as written
        bool defaultFound;
    };
    const Case cases[] = {
        {"PageSize", true, PPDKey::UIType::PickOne, "A4", true},
        {"PageRegion", true, PPDKey::UIType::PickOne, "A4", true},
        {"InputSlot", true, PPDKey::UIType::PickOne, "Tray1", true},
        {"Duplex", true, PPDKey::UIType::PickOne, "None", true},
        {"JCLEconomode", true, PPDKey::UIType::Boolean, "False", true},
        {"Stapler", true, PPDKey::UIType::PickMany, "Missing", false},
        {"Resolution", false, PPDKey::UIType::None, "600dpi", true},
        {"PaperDimension", false, PPDKey::UIType::None, "A4", true},
        {"NickName", false, PPDKey::UIType::None, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PPDKey* k = key(c.key);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->isUIKey(), c.ui);
        EXPECT_EQ(k->getUIType(), c.type);
        EXPECT_EQ(k->getDefaultOption(), c.defaultOption);
        if (c.defaultFound) {
            ASSERT_NE(k->getDefaultValue(), nullptr);
            EXPECT_EQ(k->getDefaultValue()->getOption(), c.defaultOption);
        } else {
            EXPECT_EQ(k->getDefaultValue(), nullptr);
        }
    }
    EXPECT_EQ(key("InputSlot")->getOrderDependency(), 20.0);
    EXPECT_EQ(key("InputSlot")->getSection(), "AnySetup");
    EXPECT_EQ(key("JCLEconomode")->getSection(), "JCLSetup");
}

TEST_F(BasicPPD, ConstraintsResolvedAgainstKeysAndOptions) {
    // Six lines; the one naming an option the key lacks and the one naming a
    // missing key can never apply and are dropped.
    const auto& cs = parser->getConstraints();
    ASSERT_EQ(cs.size(), 4u);
    EXPECT_EQ(cs[0].m_pKey1, key("PageSize"));
    EXPECT_EQ(cs[0].m_pOption1, key("PageSize")->getValue(String("Env10")));
    EXPECT_EQ(cs[0].m_pKey2, key("InputSlot"));
    EXPECT_EQ(cs[0].m_pOption2, key("InputSlot")->getValue(String("Tray1")));
    EXPECT_EQ(cs[2].m_pKey1, key("Duplex"));
    EXPECT_EQ(cs[2].m_pOption1, nullptr);  // any option but None/False/Off
    EXPECT_EQ(cs[3].m_pKey1, key("Stapler"));  // from *NonUIConstraints
}

TEST_F(BasicPPD, PaperDimensionsMarginsAndMatching) {
    int w = 0, h = 0;
    ASSERT_TRUE(parser->getPaperDimension(String("Legal"), w, h));
    EXPECT_EQ(w, 612);
    EXPECT_EQ(h, 1008);
    EXPECT_FALSE(parser->getPaperDimension(String("A3"), w, h));
    EXPECT_EQ(parser->getDefaultPaperDimension(), "A4");

    int l, r, t, b;
    ASSERT_TRUE(parser->getMargins(String("A4"), l, r, t, b));
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{18, 18, 36, 36}));
    ASSERT_TRUE(parser->getMargins(String("Letter"), l, r, t, b));
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{19, 18, 18, 18}));  // 18.5 rounds
    // An imageable area past the paper edge gives margin 0, not a negative one.
    ASSERT_TRUE(parser->getMargins(String("Env10"), l, r, t, b));
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(parser->getMargins(String("A3"), l, r, t, b));

    struct Match {
        int w, h;
        const char* paper;
    };
    const Match matches[] = {
        {595, 842, "A4"},   {594, 841, "A4"},   // left one point short by truncating conversions
        {842, 595, "A4"},   {612, 792, "Letter"}, {613, 791, "Letter"}, {792, 612, "Letter"},
        {612, 1008, "Legal"}, {600, 842, ""},  {0, 0, ""},
    };
    for (const Match& m : matches)
        EXPECT_EQ(parser->matchPaper(m.w, m.h), m.paper) << m.w << "x" << m.h;
}

TEST(PPDParserFile, PrinterNameScanPicksNickNameThenModelNameThenShortNickName) {
    kestrel::test::PpdTempDir dir;
    ASSERT_TRUE(dir.valid());
    struct Case {
        std::string text;
        std::string name;
    };
    const Case cases[] = {
        {"*PPD-Adobe: \"4.3\"\n*ShortNickName: \"Short\"\n*ModelName: \"Model\"\n*NickName: \"Nick\"\n", "Nick"},
        {"*PPD-Adobe: \"4.3\"\n*ShortNickName: \"Short\"\n*ModelName: \"Model\"\n", "Model"},
        {"*PPD-Adobe: \"4.3\"\n*ShortNickName: \"Short\"\n", "Short"},
        {"*PPD-Adobe: \"4.3\"\n*Product: \"(Nothing)\"\n", ""},
        // A *NickName inside a quoted value is code, not a keyword.
        {"*PPD-Adobe: \"4.3\"\n*JCLBegin: \"\n*NickName: \"\n*ModelName: \"Model\"\n", "Model"},
        // A keyword that merely starts with NickName is another keyword.
        {"*NickNameX: \"Wrong\"\n*NickName: \"Right\"\n", "Right"},
        // CR line ends, Latin-1 bytes under the file's encoding.
        {"*PPD-Adobe: \"4.3\"\r*LanguageEncoding: ISOLatin1\r*NickName: \"Drucker f\xFCr <C4>mter\"\r",
         "Drucker f\xC3\xBCr \xC3\x84mter"},
        {"", ""},
        // Names that could not be a printer's: never closed, running past
        // their line, too long, holding a control byte. The catalogue falls
        // back to the file's base name then.
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"Never closed\n*ModelName: \"Model\"\n", ""},
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"Two\nLines\"\n*ModelName: \"Model\"\n", ""},
        {"*PPD-Adobe: \"4.3\"\n*ModelName: \"Two\r\nLines\"\n", ""},
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"Bell<07> Printer\"\n", ""},
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"" + std::string(256, 'n') + "\"\n", ""},
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"" + std::string(255, 'n') + "\"\n", std::string(255, 'n')},
        // The scan and the parse agree: a name from an included file, and a
        // *LanguageEncoding after the name, which does not change it.
        {"*PPD-Adobe: \"4.3\"\n*Include: \"named.inc\"\n*ModelName: \"Model\"\n", "Included Name"},
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"Pound \xA3\"\n*LanguageEncoding: ISOLatin2\n", "Pound \xC2\xA3"},
        {"*PPD-Adobe: \"4.3\"\n*LanguageEncoding: ISOLatin2\n*NickName: \"L \xA3\"\n", "L \xC5\x81"},
        // A name is whole at its closing quote, also when more than a
        // name's length of text follows it on a line that ends the file.
        {"*PPD-Adobe: \"4.3\"\n*NickName: \"Tail\" " + std::string(300, '\xA3'), "Tail"},
        // What follows a closing quote on its line is skipped, also where
        // that line goes on past the scan's first read (4096 bytes).
        {[] {
             std::string t = "*PPD-Adobe: \"4.3\"\n*JCLBegin: \"two\nlines\"";
             return t + std::string(4096 - t.size(), ' ') + "*NickName: \"Wrong\"\n*NickName: \"Right\"\n";
         }(),
         "Right"},
        // A statement whose keywords hold a NUL is dropped by both.
        {"*PPD-Adobe: \"4.3\"\n*NickName A" + std::string(1, '\0') + "B: \"Wrong\"\n*NickName: \"Right\"\n", "Right"},
    };
    writeFile(dir.path() + "/named.inc", "*NickName: \"Included Name\"\n");
    int n = 0;
    for (const Case& c : cases) {
        std::string path = dir.path() + "/case" + std::to_string(n++) + ".ppd";
        writeFile(path, c.text);
        EXPECT_EQ(PPDParser::getPPDPrinterName(String(path)), String(c.name)) << c.text;
        auto parser = PPDParser::parseFile(String(path));
        if (parser) {  // the full parse names the printer the same way
            EXPECT_EQ(parser->getPrinterName(), String(c.name)) << c.text;
        }
    }
    // A NickName far into a file (past the first read) is still found.
    std::string big = "*PPD-Adobe: \"4.3\"\n*JCLBegin: \"" + std::string(100000, 'x') + "\"\n";
    for (int i = 0; i < 3000; ++i)
        big += "*% filler comment line " + std::to_string(i) + "\n";
    big += "*NickName: \"Far Away\"\n";
    writeFile(dir.path() + "/big.ppd", big);
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(dir.path() + "/big.ppd")), "Far Away");
    // A name never closed in a large file: no name, and the scan stops at it.
    std::string open = "*PPD-Adobe: \"4.3\"\n*NickName: \"Open";
    for (int i = 0; i < 20000; ++i)
        open += "\n*% more text that the open quote swallows " + std::to_string(i);
    writeFile(dir.path() + "/open.ppd", open);
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(dir.path() + "/open.ppd")), "");
    auto openParser = PPDParser::parseFile(String(dir.path() + "/open.ppd"));
    ASSERT_NE(openParser, nullptr);
    EXPECT_EQ(openParser->getPrinterName(), "");
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(dir.path() + "/missing.ppd")), "");
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(dir.path())), "");
}

TEST(PPDParserFile, LineEndsDoNotChangeTheResult) {
    std::string lf = readAll(fixture("basic.ppd"));
    auto reference = PPDParser::parseFile(String(fixture("basic.ppd")));
    ASSERT_NE(reference, nullptr);
    kestrel::test::PpdTempDir dir;
    for (const char* ending : {"\r\n", "\r"}) {
        std::string text;
        for (char c : lf)
            text += c == '\n' ? std::string(ending) : std::string(1, c);
        std::string path = dir.path() + "/ends.ppd";
        writeFile(path, text);
        auto p = PPDParser::parseFile(String(path));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(keyNames(*p), keyNames(*reference));
        EXPECT_EQ(options(p->getKey(String("InputSlot"))), options(reference->getKey(String("InputSlot"))));
        EXPECT_EQ(p->getConstraints().size(), reference->getConstraints().size());
        EXPECT_EQ(p->getKey(String("PageSize"))->getDefaultOption(), "A4");
        EXPECT_EQ(p->getPrinterName(), reference->getPrinterName());
    }
}

TEST(PPDParserFile, IncludesAreRelativeToTheIncludingFileAndBounded) {
    auto p = PPDParser::parseFile(String(fixture("include_main.ppd")));
    ASSERT_NE(p, nullptr);
    // The included keys take the place of the *Include line; a missing
    // include is passed over, and said.
    EXPECT_EQ(keyNames(*p), (std::vector<std::string>{"PPD-Adobe", "NickName", "PageSize", "PaperDimension",
                                                      "PartTail", "MainTail"}));
    EXPECT_EQ(options(p->getKey(String("PageSize"))), (std::vector<std::string>{"A4", "Letter"}));
    int w, h;
    EXPECT_TRUE(p->getPaperDimension(String("Letter"), w, h));

    ASSERT_EQ(p->getWarnings().size(), 1u);  // the missing include is said
    EXPECT_NE(p->getWarnings()[0].view().find("include/missing.ppd"), std::string_view::npos);
    EXPECT_EQ(p->getPrinterName(), PPDParser::getPPDPrinterName(String(fixture("include_main.ppd"))));
}

// Writes a file of size bytes that starts with text; the rest is a hole.
void writeSparse(const std::string& path, const std::string& text, off_t size) {
    writeFile(path, text);
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST(PPDParserFile, IncludesAreReadOncePerFileWithinBoundsAndCutsAreReported) {
    // A 247-byte file that includes itself six times: read once.
    auto self = PPDParser::parseFile(String(fixture("self_include.ppd")));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getPrinterName(), "Self Include");
    EXPECT_EQ(self->getKey(String("Counter"))->getValueCount(), 1);
    ASSERT_EQ(self->getWarnings().size(), 6u);
    EXPECT_NE(self->getWarnings()[0].view().find("included once already"), std::string_view::npos)
        << self->getWarnings()[0].str();

    kestrel::test::PpdTempDir dir;
    struct Case {
        const char* what;
        int files;         // a chain of that many files, each including the next
        off_t paddedSize;  // size of each included file (0: as written)
        int valuesRead;    // lines of *Link read
        const char* cut;   // words of the warning
    };
    const Case cases[] = {
        {"a chain within every bound", 9, 0, 9, nullptr},
        {"a chain deeper than the nesting limit", 12, 0, 9, "nested more than"},
        {"files that together pass 64 MiB", 3, 40 << 20, 2, "MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.files; ++i) {
            std::string text = i == 0 ? "*PPD-Adobe: \"4.3\"\n" : "";
            text += "*Link L" + std::to_string(i) + ": \"\"\n";
            if (i + 1 < c.files)
                text += "*Include: \"f" + std::to_string(i + 1) + ".ppd\"\n";
            if (i == c.files - 1)
                text += "*NickName: \"Last\"\n";
            std::string path = dir.path() + "/f" + std::to_string(i) + ".ppd";
            if (i > 0 && c.paddedSize)
                writeSparse(path, text, c.paddedSize);
            else
                writeFile(path, text);
        }
        auto p = PPDParser::parseFile(String(dir.path() + "/f0.ppd"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getKey(String("Link"))->getValueCount(), c.valuesRead);
        bool complete = c.valuesRead == c.files;
        EXPECT_EQ(p->getPrinterName(), complete ? "Last" : "");
        EXPECT_EQ(PPDParser::getPPDPrinterName(String(dir.path() + "/f0.ppd")), p->getPrinterName());
        if (c.cut) {
            ASSERT_EQ(p->getWarnings().size(), 1u);
            EXPECT_NE(p->getWarnings()[0].view().find(c.cut), std::string_view::npos) << p->getWarnings()[0].str();
        } else {
            EXPECT_TRUE(p->getWarnings().empty());
        }
    }
    // At most 32 files besides the first, even side by side.
    std::string main = "*PPD-Adobe: \"4.3\"\n";
    for (int i = 0; i < 40; ++i) {
        writeFile(dir.path() + "/s" + std::to_string(i) + ".ppd", "*Side S" + std::to_string(i) + ": \"\"\n");
        main += "*Include: \"s" + std::to_string(i) + ".ppd\"\n";
    }
    writeFile(dir.path() + "/side.ppd", main);
    auto side = PPDParser::parseFile(String(dir.path() + "/side.ppd"));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->getKey(String("Side"))->getValueCount(), 32);
    EXPECT_EQ(side->getWarnings().size(), 8u);
}

TEST(PPDParserFile, AFileOver64MiBIsRefusedAndSaysSo) {
    kestrel::test::PpdTempDir dir;
    std::string path = dir.path() + "/huge.ppd";
    writeSparse(path, "*PPD-Adobe: \"4.3\"\n*NickName: \"Huge\"\n", (64 << 20) + 1);
    String why;
    EXPECT_EQ(PPDParser::parseFile(String(path), &why), nullptr);
    EXPECT_NE(why.view().find("64 MiB"), std::string_view::npos) << why.str();
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(path)), "");
    // Exactly 64 MiB is still read, whole.
    ASSERT_EQ(::truncate(path.c_str(), 64 << 20), 0);
    auto p = PPDParser::parseFile(String(path), &why);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPrinterName(), "Huge");
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(path)), "Huge");
}

TEST(PPDParserFile, MalformedInputGivesWhatCouldBeReadOrNothing) {
    auto t = PPDParser::parseFile(String(fixture("truncated.ppd")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(options(t->getKey(String("PageSize"))), (std::vector<std::string>{"A4", "Letter"}));
    ASSERT_NE(t->getKey(String("JCLBegin")), nullptr);
    EXPECT_EQ(t->getKey(String("Swallowed")), nullptr);  // inside the open quote

    kestrel::test::PpdTempDir dir;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case none[] = {
        {"empty", ""},
        {"not a PPD", "This is a letter.\n*Key: but no header\n"},
        {"binary", std::string("\x00\x01*\xff\x00*PPD", 9)},
    };
    for (const Case& c : none) {
        std::string path = dir.path() + "/none.ppd";
        writeFile(path, c.text);
        EXPECT_EQ(PPDParser::parseFile(String(path)), nullptr) << c.what;
    }
    EXPECT_EQ(PPDParser::parseFile(String(dir.path() + "/missing.ppd")), nullptr);
    EXPECT_EQ(PPDParser::parseFile(String(dir.path())), nullptr);
    // A FIFO named like a driver is refused at once, not waited on.
    std::string fifo = dir.path() + "/fifo.ppd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(PPDParser::parseFile(String(fifo)), nullptr);
    EXPECT_EQ(PPDParser::getPPDPrinterName(String(fifo)), "");

    // Damaged copies of a real description never crash the reader, and
    // whatever it answers stays usable.
    std::string good = readAll(fixture("basic.ppd"));
    std::mt19937 rng(4711);
    const char noise[] = {'*', '"', ':', '/', '<', '>', '\n', '\r', '\0', ' ', 'A'};
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text[at] = noise[rng() % sizeof noise]; break;
            case 1: text.erase(at, rng() % 64); break;
            default: text.resize(at); break;
            }
            if (text.empty())
                break;
        }
        std::string path = dir.path() + "/damaged.ppd";
        writeFile(path, text);
        PPDParser::getPPDPrinterName(String(path));
        auto p = PPDParser::parseFile(String(path));
        if (!p)
            continue;
        for (int i = 0; i < p->getKeyCount(); ++i) {
            const PPDKey* k = p->getKey(i);
            if (k->getDefaultValue()) {
                ASSERT_EQ(k->getValue(k->getDefaultValue()->getOption()), k->getDefaultValue());
            }
        }
        int w, h, l, r, tp, b;
        p->getPaperDimension(p->getDefaultPaperDimension(), w, h);
        p->getMargins(String("A4"), l, r, tp, b);
        p->matchPaper(595, 842);
    }
}

TEST(PPDParserFile, SharedParserFoundByDriverName) {
    kestrel::test::PpdTempDir dir;
    std::string ppds = dir.path() + "/ppds";
    ASSERT_EQ(::mkdir(ppds.c_str(), 0755), 0);
    writeFile(ppds + "/ALPHA.PPD", readAll(fixture("basic.ppd")));
    writeFile(ppds + "/BETA.PS", "*PPD-Adobe: \"4.3\"\n*NickName: \"Beta PS\"\n");
    writeFile(dir.path() + "/OUTSIDE.PPD", "*PPD-Adobe: \"4.3\"\n*NickName: \"Outside\"\n");
    testfiles::ScopedEnv xppath("XPPATH", dir.path());

    const PPDParser* alpha = PPDParser::getParser(String("ALPHA"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getPrinterName(), "Testwerk Basic 1000 (v1)");
    EXPECT_EQ(PPDParser::getParser(String("ALPHA")), alpha);  // shared
    const PPDParser* beta = PPDParser::getParser(String("BETA"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->getPrinterName(), "Beta PS");
    for (const char* bad : {"GAMMA", "", "../OUTSIDE", "alpha", ".."})
        EXPECT_EQ(PPDParser::getParser(String(bad)), nullptr) << bad;
    // A driver that arrives later is found then.
    writeFile(ppds + "/GAMMA.PPD", "*PPD-Adobe: \"4.3\"\n*NickName: \"Gamma\"\n");
    ASSERT_NE(PPDParser::getParser(String("GAMMA")), nullptr);
}

TEST(PPDParserFile, RepeatedOptionsKeepTheFirstDefinition) {
    // Small keys are searched in place, large ones through an index: both
    // keep file order and the first of repeated options.
    kestrel::test::PpdTempDir dir;
    for (int count : {5, 40}) for (bool repeat : {false, true}) {
        std::string text = "*PPD-Adobe: \"4.3\"\n*DefaultMediaType: T3\n";
        for (int i = 0; i < count; ++i)
            text += "*MediaType T" + std::to_string(i) + ": \"first " + std::to_string(i) + "\"\n";
        if (repeat)
            text += "*MediaType T3: \"second 3\"\n*MediaType T0: \"second 0\"\n";
        std::string path = dir.path() + "/repeat.ppd";
        writeFile(path, text);
        auto p = PPDParser::parseFile(String(path));
        ASSERT_NE(p, nullptr);
        const PPDKey* k = p->getKey(String("MediaType"));
        ASSERT_EQ(k->getValueCount(), count) << count;
        for (int i = 0; i < count; ++i) {
            String option("T" + std::to_string(i));
            EXPECT_EQ(k->getValue(i)->getOption(), option);
            ASSERT_EQ(k->getValue(option), k->getValue(i));
            EXPECT_EQ(k->getValue(i)->getCode(), String("first " + std::to_string(i)));
        }
        EXPECT_EQ(k->getDefaultValue(), k->getValue(3));
    }
}

}  // namespace

namespace {

std::unique_ptr<PPDParser> parseText(const kestrel::test::PpdTempDir& dir, const std::string& text) {
    std::string path = dir.path() + "/text.ppd";
    writeFile(path, text);
    return PPDParser::parseFile(String(path));
}

TEST(PPDParserFile, AnOptionsChoicesAreTheLinesOfItsBlock) {
    // As real HP files do: lines of the option's keyword outside its block
    // describe it and are no choices; a key without a block (paper sizes in
    // older files) takes every line of its keyword.
    kestrel::test::PpdTempDir dir;
    auto p = parseText(dir,
                       "*PPD-Adobe: \"4.3\"\n"
                       "*HPUserAccessCode Before/Before the block: \"\"\n"
                       "*OpenUI *HPUserAccessCode/Access Code: PickOne\n"
                       "*DefaultHPUserAccessCode: None\n"
                       "*HPUserAccessCode None/None: \"\"\n"
                       "*CloseUI: *HPUserAccessCode\n"
                       "*HPUserAccessCode Title/Access Code: \"\"\n"
                       "*HPUserAccessCode Range/4 digits: \"\"\n"
                       "*HPUserAccessCode Type: \"PasswordNumeric\"\n"
                       "*HPUserAccessCode Default: \"\"\n"
                       "*HPUserAccessCode CharSet: \"0123456789\"\n"
                       "*HPUserAccessCode: \"\"\n"
                       "*OpenUI *Duplex: PickOne\n"
                       "*Duplex None: \"\"\n"
                       "*CloseUI: *Duplex\n"
                       "*OpenUI *Duplex: PickOne\n"
                       "*Duplex DuplexTumble: \"\"\n"
                       "*CloseUI: *Duplex\n"
                       "*PageSize A4: \"a4\"\n"
                       "*PageSize Letter: \"letter\"\n"
                       "*PaperDimension A4: \"595 842\"\n");
    ASSERT_NE(p, nullptr);
    using V = std::vector<std::string>;
    EXPECT_EQ(options(p->getKey(String("HPUserAccessCode"))), V{"None"});
    EXPECT_EQ(options(p->getKey(String("Duplex"))), (V{"None", "DuplexTumble"}));  // two blocks
    EXPECT_EQ(options(p->getKey(String("PageSize"))), (V{"A4", "Letter"}));
    EXPECT_FALSE(p->getKey(String("PageSize"))->isUIKey());
}

TEST(PPDParserFile, DefaultsNameTheChoiceOfTheFirstDefaultLine) {
    kestrel::test::PpdTempDir dir;
    struct Case {
        const char* what;
        const char* lines;   // between the *OpenUI and the choices A and B
        const char* option;  // getDefaultOption
        const char* value;   // getDefaultValue's option, or null
    };
    const Case cases[] = {
        {"plain", "*DefaultK: B\n", "B", "B"},
        {"the first line wins", "*DefaultK: B\n*DefaultK: A\n", "B", "B"},
        {"an empty first line wins too", "*DefaultK:\n*DefaultK: A\n", "", nullptr},
        {"a translation part names nothing", "*DefaultK: B/Choice B\n", "B", "B"},
        {"a missing choice", "*DefaultK: C\n", "C", nullptr},
        {"none", "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = parseText(dir, std::string("*PPD-Adobe: \"4.3\"\n*OpenUI *K: PickOne\n") + c.lines +
                                    "*K A: \"a\"\n*K B: \"b\"\n*CloseUI: *K\n");
        ASSERT_NE(p, nullptr);
        const PPDKey* k = p->getKey(String("K"));
        EXPECT_EQ(k->getDefaultOption(), c.option);
        if (c.value) {
            ASSERT_NE(k->getDefaultValue(), nullptr);
            EXPECT_EQ(k->getDefaultValue()->getOption(), c.value);
        } else {
            EXPECT_EQ(k->getDefaultValue(), nullptr);
        }
    }
}

}  // namespace

TEST(PPDParserFile, NamesOfEveryLengthAreFoundByKeyOptionDefaultAndConstraint) {
    // Names are hashed and compared in words of eight and scanned in blocks
    // of sixteen bytes: every length up to 40 around those borders, two
    // options of each length that differ only in their last byte, runs of
    // constraints over the same keys, and a last line that ends the file
    // without a line end.
    std::string text = "*PPD-Adobe: \"4.3\"\n";
    std::vector<std::string> keys, opts;
    for (int n = 1; n <= 40; ++n) {
        keys.push_back("K" + std::string(static_cast<std::size_t>(n - 1), 'k'));
        for (char last : {'A', 'B'})
            opts.push_back(std::string(static_cast<std::size_t>(n - 1), 'o') + last);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += "*OpenUI *" + keys[i] + "/T" + std::to_string(i) + ": PickOne\n";
        text += "*Default" + keys[i] + ": " + opts[2 * i + 1] + "\n";
        for (std::size_t j = 0; j < opts.size(); ++j)
            text += "*" + keys[i] + " " + opts[j] + "/" + opts[j] + ": \"" + std::to_string(i * 100 + j) + "\"\n";
        text += "*CloseUI: *" + keys[i] + "\n";
    }
    // Each pair of keys twice: with the A options, then with the B ones.
    std::vector<std::array<std::size_t, 4>> expected;  // key, option, key, option
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        for (std::size_t b : {0, 1}) {
            expected.push_back({i, 2 * i + b, i + 1, 2 * (i + 1) + b});
            text += "*UIConstraints: *" + keys[i] + " " + opts[2 * i + b] + "\t*" + keys[i + 1] + " " +
                    opts[2 * (i + 1) + b] + "\n";
        }
    expected.push_back({keys.size() - 1, opts.size() - 1, 0, opts.size() - 2});
    text += "*UIConstraints: *" + keys.back() + " " + opts.back() + " *" + keys[0] + " " + opts[opts.size() - 2];
    kestrel::test::PpdTempDir dir;
    std::string path = dir.path() + "/lengths.ppd";
    writeFile(path, text);
    auto p = PPDParser::parseFile(String(path));
    ASSERT_NE(p, nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        const PPDKey* key = p->getKey(String(keys[i]));
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getTranslation(), "T" + std::to_string(i));
        ASSERT_EQ(key->getValueCount(), static_cast<int>(opts.size()));
        for (std::size_t j = 0; j < opts.size(); ++j) {
            const PPDValue* v = key->getValue(String(opts[j]));
            ASSERT_NE(v, nullptr) << opts[j];
            EXPECT_EQ(v, key->getValue(static_cast<int>(j)));
            EXPECT_EQ(v->getCode(), std::to_string(i * 100 + j));
            EXPECT_EQ(v->getTranslation(), opts[j]);
        }
        EXPECT_EQ(key->getValue(String(opts[i] + "x")), nullptr);
        ASSERT_NE(key->getDefaultValue(), nullptr);
        EXPECT_EQ(key->getDefaultValue()->getOption(), opts[2 * i + 1]);
    }
    EXPECT_EQ(p->getKey(String(keys.back() + "k")), nullptr);
    const std::vector<PPDConstraint>& c = p->getConstraints();
    ASSERT_EQ(c.size(), expected.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        SCOPED_TRACE("constraint " + std::to_string(i));
        EXPECT_EQ(c[i].m_pKey1->getName(), keys[expected[i][0]]);
        EXPECT_EQ(c[i].m_pOption1->getOption(), opts[expected[i][1]]);
        EXPECT_EQ(c[i].m_pKey2->getName(), keys[expected[i][2]]);
        EXPECT_EQ(c[i].m_pOption2->getOption(), opts[expected[i][3]]);
    }
}
