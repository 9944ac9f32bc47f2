// The demonstration installation's drivers are read as the administration
// and the setup dialog will read them.

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"

#include "support/ScopedGuards.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

namespace {

// Each driver is read in two ways: its printer name straight from the file by its path, and the
// whole driver through getParser by its bare name. XPPATH points to the demo directory before the
// first lookup and is held by a guard for the rest of the test.
TEST(DemoDrivers, EveryDriverOffersConsistentPapersSlotsAndDefaults) {
    const std::string xppath = KestrelSourceDir() + "/demo/xprinter";
    testfiles::ScopedEnv xppathEnv("XPPATH", xppath);
    struct Driver {
        const char* name;
        const char* printer;
        bool duplex;
    };
    const Driver drivers[] = {
        {"KESTREL_LASER", "Kestrel LaserWriter 600", false},
        {"KESTREL_COLOR", "Kestrel ColorJet 2400", true},
        {"KESTREL_OFFICE", "Kestrel Office Duplex 900", true},
    };
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(PPDParser::getPPDPrinterName(String(xppath + "/ppds/" + d.name + ".PPD")), d.printer);
        const PPDParser* p = PPDParser::getParser(String(d.name));
        ASSERT_NE(p, nullptr);
        for (const char* keyName : {"PageSize", "PageRegion"}) {
            const PPDKey* key = p->getKey(String(keyName));
            ASSERT_NE(key, nullptr) << keyName;
            for (const char* paper : {"A4", "Letter", "Legal"})
                EXPECT_NE(key->getValue(String(paper)), nullptr) << keyName << " " << paper;
        }
        const PPDKey* sizes = p->getKey(String("PageSize"));
        // The papers are taken from the driver itself, so one added to a PPD later is checked
        // without a change here.
        for (int i = 0; i < sizes->getValueCount(); ++i) {
            const String& paper = sizes->getValue(i)->getOption();
            int w, h, l, r, t, b;
            // These must be ASSERTs: the numbers are not initialised and mean nothing if the call
            // fails.
            ASSERT_TRUE(p->getPaperDimension(paper, w, h)) << paper.str();
            ASSERT_TRUE(p->getMargins(paper, l, r, t, b)) << paper.str();
            EXPECT_GT(l, 0);
            // The two margins together must leave some width to print on, and the next line asks
            // the same of the height.
            EXPECT_LT(l + r, w);
            EXPECT_LT(t + b, h);
            // A size one unit short both ways must still find its paper, so matching allows for
            // small differences and no other listed paper may be taken instead.
            EXPECT_EQ(p->matchPaper(w - 1, h - 1), paper);
        }
        EXPECT_EQ(p->getDefaultPaperDimension(), "A4");
        ASSERT_NE(p->getKey(String("InputSlot")), nullptr);
        EXPECT_GT(p->getKey(String("InputSlot"))->getValueCount(), 1);
        EXPECT_NE(p->getKey(String("Resolution")), nullptr);
        // The key must be present exactly when the table says so; a Duplex key in the laser driver
        // would fail too.
        EXPECT_EQ(p->getKey(String("Duplex")) != nullptr, d.duplex);
        // Every user option has a default among its values.
        for (int i = 0; i < p->getKeyCount(); ++i) {
            const PPDKey* k = p->getKey(i);
            if (k->isUIKey()) {
                EXPECT_NE(k->getDefaultValue(), nullptr) << k->getName().str();
            }
        }
        // The constraint pair: Legal paper is not fed by hand.
        PPDContext ctx(p);
        const PPDKey* slot = p->getKey(String("InputSlot"));
        // The slot has to be set first, because checkConstraints judges a new value against those
        // the context already holds.
        ctx.setValue(slot, slot->getValue(String("Manual")));
        EXPECT_FALSE(ctx.checkConstraints(sizes, sizes->getValue(String("Legal"))));
        // A4 with the same slot shows that Legal was refused for the pair, not because the manual
        // slot rules out every paper.
        EXPECT_TRUE(ctx.checkConstraints(sizes, sizes->getValue(String("A4"))));
    }
}

}  // namespace
