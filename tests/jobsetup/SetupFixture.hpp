#pragma once

// A private printer configuration for the setup dialog's tests: $XPPATH
// with a profile of five printers and their drivers - two small fixtures
// (tests/data/jobsetup) and two real drivers from Debian's cups-filters
// package - one printer whose driver is missing, and a home directory
// without a private copy. Every test starts from a fresh profile.

#include "jobsetup/RTSDialog.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

struct SetupFree {
    void operator()(XQemPrinterSetup* setup) const { XQemFreeSetup(setup); }
};
using SetupPtr = std::unique_ptr<XQemPrinterSetup, SetupFree>;

class SetupFixture : public PrivateInstallation {
protected:
    // Real drivers, under names that fit the setup block's 32-byte field.
    static constexpr const char* kFujiSource = "/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd";
    static constexpr const char* kHPSource = "/usr/share/ppd/cupsfilters/HP-Color_LaserJet_CM3530_MFP-PDF.ppd";

    SetupFixture() {
        namespace fs = std::filesystem;
        fs::create_directories(driverDir());
        for (const char* name : {"SLOTS.PPD", "SINGLE.PPD"})
            fs::copy_file(testfiles::testData(std::string("jobsetup/") + name), dir.file(std::string("xprinter/ppds/") + name));
        std::error_code ec;
        fs::copy_file(kFujiSource, dir.file("xprinter/ppds/FUJI_CM305.PPD"), ec);
        fs::copy_file(kHPSource, dir.file("xprinter/ppds/HP_CM3530.PPD"), ec);
        writeProfile("[devices]\n"
                     "Slots=SLOTS PostScript,lp0\n"
                     "Single=SINGLE PostScript,lp1\n"
                     "Fuji=FUJI_CM305 PostScript,office\n"
                     "Colour=HP_CM3530 PostScript,colour\n"
                     "Lost=GONE PostScript,lp2\n"
                     "[ports]\nlp0=lp -d lp0\nlp1=lp -d lp1\noffice=lp -d office\ncolour=lp -d colour\n"
                     "lp2=lp -d lp2\ndefault_queue=lp\n"
                     "[Xprinter,PostScript]\nMarginLeft=500\nMarginTop=300\n"
                     "[SLOTS,PostScript,lp0]\nMarginTop=\nComment=Second floor\n");
    }
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kFujiSource)) << "cups-filters' PPDs are needed";
        ASSERT_TRUE(std::filesystem::exists(kHPSource)) << "cups-filters' PPDs are needed";
        reloadProfile();
    }
    void TearDown() override { reloadProfile(); }

    static SetupPtr setupOf(const char* printer) {
        return SetupPtr(qem_PrinterExport::createSetupFromPrinterName(String(printer)));
    }
    static Config& group(const char* name) {
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup(String(name));
        return *p;
    }
    static String value(const char* groupName, const char* key) { return group(groupName).ReadKey(String(key)); }
    static bool hasKey(const char* groupName, const char* key) { return group(groupName).HasKey(String(key)); }

    // The entries of a list, "|" between them.
    template <class List>
    static std::string entries(const List& list) {
        std::string out;
        for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i)
            out += (i ? "|" : "") + list.GetEntry(i).str();
        return out;
    }
    // Selects the entry of that text as a user does.
    template <class List>
    static void choose(List& list, const char* text) {
        std::uint16_t pos = list.GetEntryPos(String(text));
        ASSERT_NE(pos, LISTBOX_ENTRY_NOTFOUND) << text << " in " << entries(list);
        list.UserSelect(pos);
    }

    // The key of the dialog's PPD, or null.
    static const PPDKey* key(const RTSDialog& d, const char* name) {
        return d.getParser() ? d.getParser()->getKey(String(name)) : nullptr;
    }
    // The option name of the key's current value in the dialog's context.
    static String current(const RTSDialog& d, const char* name) {
        const PPDKey* k = key(d, name);
        if (!k) return String("<no key>");
        const PPDValue* v = d.getContext().getValue(k);
        return v ? v->getOption() : String("<none>");
    }
};
