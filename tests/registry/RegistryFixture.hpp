#pragma once

// A private installation for each registry test: "$XPPATH/Xpdefaults" with
// three printers on two ports, the driver directory with their drivers, and
// a home directory without a private copy.

#include "registry/InstallationCheck.hpp"
#include "registry/PrinterRegistry.hpp"
#include "registry/RecordingOwner.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/SharedProfile.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>

inline const char* const kStandardProfile =
    "; test installation\n"
    "[windows]\n"
    "device=Laser,KESTREL_LASER PostScript,lp0\n"
    "\n"
    "[devices]\n"
    "Laser=KESTREL_LASER PostScript,lp0\n"
    "Color=KESTREL_COLOR PostScript,lp1\n"
    "Office=KESTREL_OFFICE PostScript,lp1\n"
    "\n"
    "[ports]\n"
    "lp0=lp -d lp0\n"
    "lp1=lpr -P lp1\n"
    "default_queue=lp\n"
    "\n"
    "[other-devices]\n"
    "Stale entry=GONE PostScript,default_queue\n"
    "\n"
    "[KESTREL_COLOR,PostScript,lp1]\n"
    "PageSize=A4\n";

class RegistryTest : public PrivateInstallation {
protected:
    RegistryTest() : registry(owner) {
        std::filesystem::create_directories(driverDir());
        installDriver("laser.PPD", "KESTREL_LASER.PPD");
        installDriver("color.PPD", "KESTREL_COLOR.PPD");
        installDriver("office.PPD", "KESTREL_OFFICE.PS");
        writeProfile(kStandardProfile);
    }
    void SetUp() override {
        PrivateInstallation::SetUp();
        installation_check_detail::reset();
    }
    void TearDown() override {
        PrivateInstallation::TearDown();
        installation_check_detail::reset();
    }

    void installDriver(const std::string& fixture, const std::string& name) const {
        testfiles::writeFile(driverDir() + "/" + name, testfiles::readFile(testfiles::testData("registry/" + fixture)));
    }
    bool driverFileExists(const std::string& name) const {
        return std::filesystem::exists(driverDir() + "/" + name);
    }

    // The start-up sequence with no duplicates to ask about.
    void load() {
        registry.Load(true);
        ASSERT_TRUE(owner.log.empty()) << owner.log.front();
    }
    // The start-up sequence on the standard installation with lines put in
    // front of the first occurrence of before.
    void loadWithInserted(const char* before, const std::string& lines) {
        std::string profile = kStandardProfile;
        profile.replace(profile.find(before), 0, lines);
        writeProfile(profile);
        load();
    }

    static String value(const char* group, const String& key) { return testfiles::sharedValue(group, key); }
    static bool hasKey(const char* group, const String& key) { return testfiles::sharedHasKey(group, key); }
    static std::vector<String> keys(const char* group) {
        Config* p = &testfiles::sharedGroup(group);
        std::vector<String> out;
        for (std::uint16_t i = 0; i < p->GetKeyCount(); ++i) out.push_back(p->GetKeyName(i));
        return out;
    }
    String SelectedName() const { return registry.SelectedPrinterName(); }
    // Writes the profile and answers what the file now holds.
    std::string saved() const {
        XpDefaults::release();
        return testfiles::readFile(systemProfile());
    }

    RecordingOwner owner;
    PrinterRegistry registry;
};

using Texts = std::vector<String>;
