// The printer layer's part: the setup block, its unit conversions and paper
// codes, the setup made from a printer's entry and setup group, and the
// group written back from a block.
#include "jobsetup/SetupFixture.hpp"

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"

#include <gtest/gtest.h>

namespace {

// Going to hundredths of a millimetre multiplies by 2540/72, and the fraction is dropped: 595
// points are 20990.27, stored as 20990. Going back drops a fraction again, 594.99 becoming 594, so
// a round trip can lose a point and sizes must be compared with some tolerance.
TEST(SetupUnits, ConversionsTruncateTowardZero) {
    struct Case {
        const char* what;
        int points;
        std::uint32_t mm100;
        // Differs from points wherever truncation bites. For 635 the exact quotient is 18, yet 17
        // is expected, so plain integer arithmetic (635 * 72 / 2540) would not reproduce these
        // results.
        int back;
    } cases[] = {
        {"A4 width", 595, 20990, 594},
        {"A4 height", 842, 29703, 841},
        {"a margin of 18 points", 18, 635, 17},
        {"nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XQemPointsToMM100(c.points), c.mm100) << c.what;
        EXPECT_EQ(XQemMM100ToPoints(c.mm100), c.back) << c.what;
    }
    // The nominal metric A4 size, 210 by 297 mm, gives 595 by 841, one point short of the 842 in
    // the PPD's A4 height.
    EXPECT_EQ(XQemMM100ToPoints(21000), 595);
    EXPECT_EQ(XQemMM100ToPoints(29700), 841);
}

TEST(SetupCodes, PaperAndOrientationNamesGoBothWays) {
    // Every code below the user code needs a name, and the way back requires those names to be
    // distinct.
    for (std::uint16_t code = 0; code < XQEM_PAPER_USER; ++code) {
        String name = XQemGetPaperName(code);
        EXPECT_FALSE(name.IsEmpty()) << code;
        EXPECT_EQ(XQemGetPaperCode(name), code) << name;
    }
    EXPECT_EQ(XQemGetPaperName(1), "A4");
    // The user code has no name because its paper is given by width and height; codes beyond it
    // are answered the same way.
    EXPECT_EQ(XQemGetPaperName(XQEM_PAPER_USER), "");
    EXPECT_EQ(XQemGetPaperName(400), "");
    // A name outside the table maps to the user code, not to some listed paper.
    EXPECT_EQ(XQemGetPaperCode("Env10"), XQEM_PAPER_USER);
    EXPECT_EQ(XQemGetOrientationName(0), "Portrait");
    EXPECT_EQ(XQemGetOrientationName(1), "Landscape");
    EXPECT_EQ(XQemGetOrientation("Landscape"), 1);
    EXPECT_EQ(XQemGetOrientation("Portrait"), 0);
}

TEST(SetupAccessors, LevelStaysWithinTheRangeAndFlagsAreStoredAsGiven) {
    SetupPtr setup(XQemNewSetup(0));
    // The range has to be in the block before a level is set, because the setter clamps against
    // it: 3 becomes 2 and 0 becomes 1.
    setup->nLowestLevel = 1;
    setup->nHighestLevel = 2;
    XQemSetLanguageLevel(setup.get(), 3);
    EXPECT_EQ(XQemGetLanguageLevel(setup.get()), 2);
    XQemSetLanguageLevel(setup.get(), 0);
    EXPECT_EQ(XQemGetLanguageLevel(setup.get()), 1);
    std::uint16_t low = 0, high = 0;
    XQemGetLanguageLevels(setup.get(), &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 2);
    XQemSetDepth(setup.get(), 24);
    XQemSetColorSpace(setup.get(), 1);
    XQemSetBmpCompression(setup.get(), true);
    EXPECT_EQ(XQemGetDepth(setup.get()), 24);
    EXPECT_EQ(XQemGetColorSpace(setup.get()), 1);
    EXPECT_TRUE(XQemGetBmpCompression(setup.get()));
    // The accessors' fields lie in the printer layer's bytes, never in
    // those the dialog reads directly.
    const auto* bytes = reinterpret_cast<const unsigned char*>(setup.get());
    // This relies on a new block starting out zeroed: any setter above that strayed into bytes 12
    // to 31 would leave a nonzero value here.
    for (std::size_t i = 12; i < 32; ++i) EXPECT_EQ(bytes[i], 0u) << "byte " << i;
}

class SetupFromPrinter : public SetupFixture {};

TEST_F(SetupFromPrinter, UnknownPrinterHasNoSetup) {
    group("devices").WriteKey("Blank", "");  // an empty entry is no printer
    for (const char* name : {"Nobody", "", "Blank"}) EXPECT_EQ(setupOf(name), nullptr) << name;
}

// Without stored settings: the PPD's defaults, and option data holding
// every option of the PPD.
TEST_F(SetupFromPrinter, DefaultsComeFromThePPD) {
    SetupPtr setup = setupOf("Slots");
    ASSERT_NE(setup, nullptr);
    EXPECT_STREQ(setup->aPPDName, "SLOTS");
    EXPECT_STREQ(setup->aPortName, "lp0");
    // The code and the size are both filled in; the size is the PPD's 595 by 842 points after
    // truncating conversion.
    EXPECT_EQ(setup->nPaper, 1);  // A4
    EXPECT_EQ(setup->nPaperWidth, 20990u);
    EXPECT_EQ(setup->nPaperHeight, 29703u);
    EXPECT_EQ(setup->nScale, 100);
    EXPECT_EQ(setup->nOrientation, 0);
    std::uint16_t low = 0, high = 0;
    XQemGetLanguageLevels(setup.get(), &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    EXPECT_EQ(XQemGetColorSpace(setup.get()), 1);
    EXPECT_EQ(setup->nInputSlot, 0);  // Upper

    // A fresh context on the same parser holds nothing but defaults, so its streamed form is the
    // reference for the block's option data.
    PPDContext defaults(PPDParser::getParser("SLOTS"));
    ULONG length = 0;
    std::unique_ptr<char[]> data(defaults.getStreamableBuffer(length));
    // Must stop the test on a mismatch, since the next line reads this many bytes from both
    // buffers.
    ASSERT_EQ(setup->nDataLength, length);
    EXPECT_EQ(std::string(XQemGetSetupData(setup.get()), length), std::string(data.get(), length));

    // The block is still made and keeps the driver's name, but with no PPD there are no options to
    // stream.
    SetupPtr lost = setupOf("Lost");  // its driver is missing
    ASSERT_NE(lost, nullptr);
    EXPECT_STREQ(lost->aPPDName, "GONE");
    EXPECT_EQ(lost->nDataLength, 0u);
}

// Each setting is taken from the printer's group, else from the defaults
// for all printers, else from the PPD.
TEST_F(SetupFromPrinter, StoredSettingsFallBackKeyByKey) {
    // Scale is set at both levels, so the printer's 120 must beat this 80; Resolution and
    // Orientation appear only here and must be inherited.
    group("Xprinter,PostScript").WriteKey("Scale", "80");
    group("Xprinter,PostScript").WriteKey("PPD_Resolution", "300dpi");
    group("Xprinter,PostScript").WriteKey("Orientation", "Landscape");
    group("SLOTS,PostScript,lp0").WriteKey("Scale", "120");
    group("SLOTS,PostScript,lp0").WriteKey("PPD_Duplex", "DuplexTumble");
    // An empty value is a stored choice of "no value", unlike a missing key, which would fall
    // through to the next level.
    group("SLOTS,PostScript,lp0").WriteKey("PPD_Stapling", "");  // cleared
    group("SLOTS,PostScript,lp0").WriteKey("PPD_InputSlot", "NoSuchTray");
    // Selects a group that setupOf has to leave selected, although it reads other groups on the
    // way.
    group("devices");
    SetupPtr setup = setupOf("Slots");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(XpDefaults::getXpDefaults()->GetGroup(), "devices");  // the selection is kept
    EXPECT_EQ(setup->nScale, 120);
    EXPECT_EQ(setup->nOrientation, 1);
    PPDContext context(PPDParser::getParser("SLOTS"));
    ASSERT_TRUE(context.rebuildFromStreamBuffer(XQemGetSetupData(setup.get()), setup->nDataLength));
    auto option = [&](const char* k) {
        // Null means the key has no chosen value, which is how the cleared Stapling shows up.
        const PPDValue* v = context.getValue(context.getParser()->getKey(String(k)));
        return v ? v->getOption() : String("<none>");
    };
    EXPECT_EQ(option("Resolution"), "300dpi");
    EXPECT_EQ(option("Duplex"), "DuplexTumble");
    EXPECT_EQ(option("Stapling"), "<none>");
    EXPECT_EQ(option("InputSlot"), "Upper");  // an unknown option changes nothing
    EXPECT_EQ(option("PageSize"), "A4");
}

// writeSetupSection and createSetupFromPrinterName are each other's
// inverse; keys that are not the setup's stay.
TEST_F(SetupFromPrinter, WrittenSectionGivesTheSameSetupBack) {
    SetupPtr setup = setupOf("Slots");
    ASSERT_NE(setup, nullptr);
    PPDContext context(PPDParser::getParser("SLOTS"));
    context.rebuildFromStreamBuffer(XQemGetSetupData(setup.get()), setup->nDataLength);
    const PPDKey* duplex = context.getParser()->getKey(String("Duplex"));
    const PPDKey* slot = context.getParser()->getKey(String("InputSlot"));
    context.setValue(duplex, duplex->getValue(String("DuplexNoTumble")));
    context.setValue(slot, slot->getValue(String("Manual")));
    // The cleared value must come back as cleared, not as the PPD's default.
    context.setValue(context.getParser()->getKey(String("Stapling")), nullptr);
    ULONG length = 0;
    std::unique_ptr<char[]> data(context.getStreamableBuffer(length));
    // Copies the fixed part only; the option data is passed separately when the new block is built
    // below.
    XQemPrinterSetup fixed = *setup;
    fixed.nPaper = XQEM_PAPER_USER;
    // An envelope of 297 by 684 points, while PageSize in the option data is left alone: the
    // block's size must survive on its own.
    fixed.nPaperWidth = 10477;
    fixed.nPaperHeight = 24130;
    fixed.nOrientation = 1;
    fixed.nScale = 75;
    // Position 2 goes with the Manual option set above, as 0 goes with Upper and 1 with Lower.
    fixed.nInputSlot = 2;
    XQemSetLanguageLevel(&fixed, 2);
    XQemSetDepth(&fixed, 8);
    XQemSetColorSpace(&fixed, 0);
    XQemSetBmpCompression(&fixed, false);
    SetupPtr changed(XQemNewSetup(fixed, data.get(), static_cast<std::uint32_t>(length)));

    group("SLOTS,PostScript,lp0").WriteKey("Unknown", "kept");
    ASSERT_TRUE(XpDefaults::getXpDefaults()->writeSetupSection(changed.get(), "SLOTS,PostScript,lp0"));
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "PPD_Duplex"), "DuplexNoTumble");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "Orientation"), "Landscape");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "Comment"), "Second floor");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "Unknown"), "kept");
    // Tested by presence because the fixture stores this key empty, and reading a missing key
    // gives an empty string too.
    EXPECT_TRUE(hasKey("SLOTS,PostScript,lp0", "MarginTop"));
    EXPECT_FALSE(hasKey("SLOTS,PostScript,lp0", "PPD_Throughput"));  // no user option

    SetupPtr back = setupOf("Slots");
    ASSERT_NE(back, nullptr);
    // Equal sizes first, so that the byte comparison stays inside both blocks.
    ASSERT_EQ(XQemGetSetupSize(back.get()), XQemGetSetupSize(changed.get()));
    EXPECT_EQ(std::memcmp(back.get(), changed.get(), XQemGetSetupSize(back.get())), 0);

    // Written to disk and read again, the same.
    XpDefaults::release();
    SetupPtr reread = setupOf("Slots");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(std::memcmp(reread.get(), changed.get(), XQemGetSetupSize(changed.get())), 0);
}

TEST_F(SetupFromPrinter, NoGroupOrNoBlockWritesNothing) {
    SetupPtr setup = setupOf("Slots");
    XpDefaults* profile = XpDefaults::getXpDefaults();
    EXPECT_FALSE(profile->writeSetupSection(setup.get(), ""));
    EXPECT_FALSE(profile->writeSetupSection(nullptr, "SLOTS,PostScript,lp0"));
    // Neither refused call, nor making the setup, may mark the profile as changed.
    EXPECT_FALSE(profile->IsModified());
}

}  // namespace
