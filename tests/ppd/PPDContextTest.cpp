/*
 * Checks how a context holds one chosen value per key of a parsed PPD file, checks a choice
 * against constraints and carries the choices through a byte buffer. Values are compared by
 * pointer: contexts over the same parser hand out the parser's own objects, so equality means the
 * very same line of the file. The buffer tests set values in one context, write them out and
 * rebuild them in a second context over that parser. The fixture tests share basic.ppd, the others
 * write a small PPD text of their own.
 */
#include "platform/printer/PPDContext.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <memory>

#include "support/PpdCorpus.hpp"
#include "support/TestDirs.hpp"

namespace {

class ContextOnBasic : public ::testing::Test {
protected:
    void SetUp() override {
        parser = PPDParser::parseFile(String(KestrelTestData() + "/ppd/basic.ppd"));
        // A fatal failure in SetUp keeps the test body from running, so key() and value() can use
        // the parser unchecked.
        ASSERT_NE(parser, nullptr);
    }
    const PPDKey* key(const char* name) const { return parser->getKey(String(name)); }
    // The key has to exist, as it is dereferenced at once. A missing option is reported here,
    // because a null returned silently could equal a null from the context and let a comparison
    // pass.
    const PPDValue* value(const char* k, const char* option) const {
        const PPDValue* v = key(k)->getValue(String(option));
        EXPECT_NE(v, nullptr) << k << " " << option;
        return v;
    }
    // Owns the keys and values the tests point to. Contexts get only the raw pointer, and being
    // locals of a test body they are gone before it.
    std::unique_ptr<PPDParser> parser;
};

TEST_F(ContextOnBasic, StartsAtTheDefaultsAndSetsAndClearsValues) {
    PPDContext ctx(parser.get());
    EXPECT_EQ(ctx.getParser(), parser.get());
    EXPECT_EQ(ctx.getValue(key("PageSize")), value("PageSize", "A4"));
    EXPECT_EQ(ctx.getValue(key("Duplex")), value("Duplex", "None"));
    EXPECT_EQ(ctx.getValue(key("Stapler")), nullptr);   // its default names no value
    EXPECT_EQ(ctx.getValue(key("NickName")), nullptr);  // no default at all

    EXPECT_EQ(ctx.setValue(key("PageSize"), value("PageSize", "Legal")), value("PageSize", "Legal"));
    EXPECT_EQ(ctx.getValue(key("PageSize")), value("PageSize", "Legal"));
    // Null is a state of its own: the key then holds nothing and does not fall back to A4.
    EXPECT_EQ(ctx.setValue(key("PageSize"), nullptr), nullptr);
    EXPECT_EQ(ctx.getValue(key("PageSize")), nullptr);
    // A value of another key, or a key of another parser, is refused.
    ctx.setValue(key("InputSlot"), value("PageSize", "A4"));
    EXPECT_EQ(ctx.getValue(key("InputSlot")), value("InputSlot", "Tray1"));
    // A second parse of the same file has the same names but other objects, so the refusal must go
    // by identity and not by name.
    auto other = PPDParser::parseFile(parser->getFileName());
    ASSERT_NE(other, nullptr);
    ctx.setValue(other->getKey(String("Duplex")), other->getKey(String("Duplex"))->getValue(1));
    EXPECT_EQ(ctx.getValue(other->getKey(String("Duplex"))), nullptr);
    EXPECT_EQ(ctx.getValue(key("Duplex")), value("Duplex", "None"));

    // setParser starts again from the defaults.
    ctx.setParser(parser.get());
    EXPECT_EQ(ctx.getValue(key("PageSize")), value("PageSize", "A4"));
    ctx.setParser(nullptr);
    EXPECT_EQ(ctx.getValue(key("PageSize")), nullptr);
    EXPECT_TRUE(ctx.checkConstraints(key("PageSize"), value("PageSize", "A4")));
}

TEST_F(ContextOnBasic, ConstraintsApplyInBothDirectionsWithAndWithoutOptions) {
    struct Setting {
        const char* key;
        const char* option;  // null: cleared
    };
    // The current settings go into a fresh context in order, then the asked one is tried against
    // them.
    struct Case {
        std::vector<Setting> current;
        Setting asked;
        bool allowed;
    };
    // Keys a row leaves out keep their defaults, such as InputSlot at Tray1. That is why the
    // Duplex rows move InputSlot to Envelope: with Tray1 left in place, asking for Env10 would be
    // refused by the first constraint and say nothing about Duplex.
    const Case cases[] = {
        // *PageSize Env10 *InputSlot Tray1, listed both ways in the file.
        {{{"InputSlot", "Tray1"}}, {"PageSize", "Env10"}, false},
        {{{"InputSlot", "Manual"}}, {"PageSize", "Env10"}, true},
        {{{"PageSize", "Env10"}}, {"InputSlot", "Tray1"}, false},
        {{{"PageSize", "Env10"}}, {"InputSlot", "Envelope"}, true},
        // *Duplex *PageSize Env10: every duplex option but None, both ways.
        {{{"PageSize", "Env10"}, {"InputSlot", "Envelope"}}, {"Duplex", "DuplexTumble"}, false},
        {{{"PageSize", "Env10"}, {"InputSlot", "Envelope"}}, {"Duplex", "None"}, true},
        {{{"Duplex", "DuplexNoTumble"}, {"InputSlot", "Envelope"}}, {"PageSize", "Env10"}, false},
        {{{"Duplex", "None"}, {"InputSlot", "Envelope"}}, {"PageSize", "Env10"}, true},
        {{{"Duplex", nullptr}, {"InputSlot", "Envelope"}}, {"PageSize", "Env10"}, true},
        // *NonUIConstraints: *Stapler On *InputSlot Envelope, listed one way only.
        {{{"Stapler", "On"}}, {"InputSlot", "Envelope"}, false},
        {{{"InputSlot", "Envelope"}}, {"Stapler", "On"}, false},
        {{{"InputSlot", "Envelope"}}, {"Stapler", "Off"}, true},
        // Clearing is always allowed.
        {{{"InputSlot", "Tray1"}}, {"PageSize", nullptr}, true},
    };
    for (const Case& c : cases) {
        PPDContext ctx(parser.get());
        // Setting without the third argument must not check constraints. The third row needs Env10
        // to be held beside the default Tray1, a pair the check forbids.
        for (const Setting& s : c.current)
            ctx.setValue(key(s.key), s.option ? value(s.key, s.option) : nullptr);
        const PPDValue* asked = c.asked.option ? value(c.asked.key, c.asked.option) : nullptr;
        SCOPED_TRACE(std::string(c.asked.key) + " " + (c.asked.option ? c.asked.option : "(none)"));
        EXPECT_EQ(ctx.checkConstraints(key(c.asked.key), asked), c.allowed);
        // With the check on, a forbidden value is not set; without, it is.
        const PPDValue* before = ctx.getValue(key(c.asked.key));
        // A refused call returns the value still held: in the first row A4 stays when Env10 is
        // asked for, and the unchecked call below then sets Env10. In the third row Tray1 is both
        // asked for and held, so only checkConstraints shows the refusal.
        EXPECT_EQ(ctx.setValue(key(c.asked.key), asked, true), c.allowed ? asked : before);
        EXPECT_EQ(ctx.setValue(key(c.asked.key), asked, false), asked);
    }
}

TEST_F(ContextOnBasic, StreamableBufferRestoresExactly) {
    PPDContext ctx(parser.get());
    ctx.setValue(key("PageSize"), value("PageSize", "Legal"));
    ctx.setValue(key("InputSlot"), nullptr);                      // a default cleared
    ctx.setValue(key("Stapler"), value("Stapler", "On"));         // a key without a usable default
    ctx.setValue(key("NickName"), key("NickName")->getValue(0));  // an empty option name
    ULONG length = 0;
    char* buffer = ctx.getStreamableBuffer(length);  // new[]'d
    ASSERT_NE(buffer, nullptr);
    ASSERT_GT(length, 0u);

    PPDContext restored(parser.get());
    ASSERT_TRUE(restored.rebuildFromStreamBuffer(buffer, length));
    // Goes over the untouched keys too, which must come back at their defaults.
    for (int i = 0; i < parser->getKeyCount(); ++i)
        EXPECT_EQ(restored.getValue(parser->getKey(i)), ctx.getValue(parser->getKey(i))) << parser->getKey(i)->getName().str();

    // Rebuilding starts from the defaults, whatever the context held.
    PPDContext changed(parser.get());
    changed.setValue(key("Duplex"), value("Duplex", "DuplexTumble"));
    ASSERT_TRUE(changed.rebuildFromStreamBuffer(buffer, length));
    EXPECT_EQ(changed.getValue(key("Duplex")), value("Duplex", "None"));
    EXPECT_EQ(changed.getValue(key("PageSize")), value("PageSize", "Legal"));

    // Any prefix of the buffer restores whole records only; foreign records
    // are skipped.
    for (ULONG cut = 0; cut <= length; ++cut) {
        PPDContext partial(parser.get());
        // Even a cut of 0 succeeds and leaves the defaults.
        ASSERT_TRUE(partial.rebuildFromStreamBuffer(buffer, cut));
        const PPDValue* ps = partial.getValue(key("PageSize"));
        // A cut inside the PageSize record leaves A4, one behind it gives Legal. Anything else,
        // null included, would mean that half a record was applied.
        EXPECT_TRUE(ps == value("PageSize", "A4") || ps == value("PageSize", "Legal")) << cut << " " << (ps ? ps->getOption().str() : "null");
    }
    delete[] buffer;
    // An unknown key, an option PageSize does not have, a good record, two without a key name, and
    // a bare key name, which clears that key. The literal's own NUL ends the last record, so
    // sizeof has to count it.
    const char foreign[] = "NoSuchKey:A4\0PageSize:A3\0InputSlot:Manual\0:\0\0Duplex";
    PPDContext f(parser.get());
    ASSERT_TRUE(f.rebuildFromStreamBuffer(foreign, sizeof foreign));
    EXPECT_EQ(f.getValue(key("PageSize")), value("PageSize", "A4"));
    EXPECT_EQ(f.getValue(key("InputSlot")), value("InputSlot", "Manual"));
    EXPECT_EQ(f.getValue(key("Duplex")), nullptr);

    PPDContext empty;
    // Starts at a nonzero length to show that the call resets it even when there is no buffer to
    // return.
    ULONG len = 7;
    EXPECT_EQ(empty.getStreamableBuffer(len), nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_FALSE(empty.rebuildFromStreamBuffer(foreign, sizeof foreign));
    EXPECT_FALSE(f.rebuildFromStreamBuffer(nullptr, 5));
}

std::unique_ptr<PPDParser> parseText(const std::string& text) {
    kestrel::test::PpdTempDir dir;
    std::string path = dir.path() + "/text.ppd";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the parser opens it. Binary mode keeps line ends and NUL bytes as given.
    std::ofstream(path, std::ios::binary) << text;
    return PPDParser::parseFile(String(path));
}

TEST(PPDContextText, EveryValueOfEveryKeyComesBackFromTheBuffer) {
    // An option keyword holding a NUL is no choice (the buffer's records end
    // at NUL bytes); the second of two lines without option comes back as
    // itself, not as the first.
    const char text[] = "*PPD-Adobe: \"4.3\"\n*OpenUI *Media: PickOne\n*DefaultMedia: A\n"
                        "*Media A: \"a\"\n*Media A\0B: \"a nul b\"\n*Media C: \"c\"\n*CloseUI: *Media\n"
                        "*Me\0dia X: \"x\"\n*cupsFilter: \"first\"\n*cupsFilter: \"second\"\n";
    // The length is passed explicitly because a plain C string would end at the first NUL inside
    // the text; the 1 taken off is the literal's terminator.
    auto p = parseText(std::string(text, sizeof text - 1));
    ASSERT_NE(p, nullptr);
    const PPDKey* media = p->getKey(String("Media"));
    ASSERT_NE(media, nullptr);
    ASSERT_EQ(media->getValueCount(), 2);
    EXPECT_EQ(p->getKeyCount(), 3);
    ASSERT_EQ(p->getKey(String("cupsFilter"))->getValueCount(), 2);
    for (int k = 0; k < p->getKeyCount(); ++k) {
        const PPDKey* key = p->getKey(k);
        for (int v = 0; v < key->getValueCount(); ++v) {
            SCOPED_TRACE(key->getName().str() + " " + std::to_string(v));
            PPDContext ctx(p.get());
            ctx.setValue(key, key->getValue(v));
            ULONG length = 0;
            std::unique_ptr<char[]> buffer(ctx.getStreamableBuffer(length));
            ASSERT_NE(buffer, nullptr);
            PPDContext back(p.get());
            // With the key cleared first, a rebuild that did nothing would leave null and fail the
            // comparison.
            back.setValue(key, nullptr);
            ASSERT_TRUE(back.rebuildFromStreamBuffer(buffer.get(), length));
            EXPECT_EQ(back.getValue(key), key->getValue(v));
        }
    }
    // A position that does not fit the option is not taken.
    const char wrong[] = "cupsFilter::7\0Media:C:0";
    PPDContext ctx(p.get());
    ASSERT_TRUE(ctx.rebuildFromStreamBuffer(wrong, sizeof wrong));
    EXPECT_EQ(ctx.getValue(p->getKey(String("cupsFilter"))), p->getKey(String("cupsFilter"))->getValue(0));
    EXPECT_EQ(ctx.getValue(media), media->getValue(String("C")));
}

TEST(PPDContextText, AnOptionWithoutDefaultStartsAtItsFirstChoice) {
    auto p = parseText("*PPD-Adobe: \"4.3\"\n*OpenUI *ColorModel: PickOne\n*ColorModel CMYK: \"\"\n"
                       "*ColorModel Gray: \"\"\n*CloseUI: *ColorModel\n*OpenUI *Missing: PickOne\n"
                       "*DefaultMissing: Gone\n*Missing On: \"\"\n*CloseUI: *Missing\n*Resolution 300dpi: \"\"\n");
    ASSERT_NE(p, nullptr);
    const PPDKey* color = p->getKey(String("ColorModel"));
    EXPECT_EQ(color->getDefaultValue(), nullptr);  // the file names none
    PPDContext ctx(p.get());
    // The fallback to CMYK is the context's own, as the parser reports no default. It applies only
    // where no default is named: Missing names Gone, which does not exist, and starts at null
    // although it has the choice On.
    EXPECT_EQ(ctx.getValue(color), color->getValue(0));
    EXPECT_EQ(ctx.getValue(p->getKey(String("Missing"))), nullptr);     // its default names no choice
    EXPECT_EQ(ctx.getValue(p->getKey(String("Resolution"))), nullptr);  // no option: no default
    // Cleared, it stays cleared through the buffer.
    ctx.setValue(color, nullptr);
    // A rebuild begins at the defaults, here CMYK, so null can come back only if the buffer holds
    // a record for the cleared key.
    ULONG length = 0;
    std::unique_ptr<char[]> buffer(ctx.getStreamableBuffer(length));
    ASSERT_NE(buffer, nullptr);
    PPDContext back(p.get());
    ASSERT_TRUE(back.rebuildFromStreamBuffer(buffer.get(), length));
    EXPECT_EQ(back.getValue(color), nullptr);
}

}  // namespace
