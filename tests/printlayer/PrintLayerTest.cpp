// The suite's print layer, played by this program: it links the toolkit and
// the printer layer (which live in the shared library here), loads the job
// setup entry from the built shared library with dlopen and dlsym under its
// plain name, and drives the dialog with a scripted user that knows only
// the toolkit and the resource numbers, as the print layer does.
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/TabDialog.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/ScriptedUser.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

using SetupEntry = XQemPrinterSetup* (*)(XQemPrinterSetup*);

class PrintLayerTest : public PrivateInstallation {
protected:
    PrintLayerTest() {
        std::filesystem::create_directories(driverDir());
        std::filesystem::copy_file(testfiles::testData("jobsetup/SLOTS.PPD"), dir.file("xprinter/ppds/SLOTS.PPD"));
        writeProfile("[devices]\nSlots=SLOTS PostScript,lp0\n[ports]\nlp0=lp -d lp0\n");
    }
    void SetUp() override {
        PrivateInstallation::SetUp();
        m_library = dlopen(KESTREL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << dlerror();
        m_entry = reinterpret_cast<SetupEntry>(dlsym(m_library, "Qem_SetupPrinterDriver"));
        ASSERT_NE(m_entry, nullptr) << dlerror();
    }
    void TearDown() override {
        PrivateInstallation::TearDown();
        if (m_library) dlclose(m_library);
    }

    // The OK or Cancel button the setup dialog makes without a resource.
    static Button* buttonOf(ModalDialog& d, WindowType type) {
        for (Window* w : d.GetChildren())
            if (w->GetType() == type) return static_cast<Button*>(w);
        return nullptr;
    }

    void* m_library = nullptr;
    SetupEntry m_entry = nullptr;
};

TEST_F(PrintLayerTest, JobSetupThroughThePlainEntry) {
    XQemPrinterSetup* job = qem_PrinterExport::createSetupFromPrinterName("Slots");
    ASSERT_NE(job, nullptr);
    job->nPaper = 1;  // A4 by its code
    const std::string before(reinterpret_cast<const char*>(job), XQemGetSetupSize(job));

    ScriptedUser user;
    user.onDialog(4001, [](ModalDialog& d) {
        auto* tabs = FindControl<TabControl>(d, 2);
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetPageCount(), 2);  // no other settings page for a job
        TabPage* paper = tabs->GetTabPage(4004);
        ASSERT_NE(paper, nullptr);
        auto* orientation = FindControl<ListBox>(*paper, 4);
        ASSERT_NE(orientation, nullptr);
        orientation->UserSelect(orientation->GetEntryPos(String("Landscape")));
        buttonOf(d, WindowType::OKButton)->Click();
    });
    char* result = reinterpret_cast<char*>(m_entry(job));
    ASSERT_NE(result, nullptr);
    const auto* changed = reinterpret_cast<const XQemPrinterSetup*>(result);
    EXPECT_EQ(changed->nOrientation, 1);
    EXPECT_EQ(changed->nPaper, 8);
    EXPECT_EQ(changed->nPaperWidth, 20990u);
    EXPECT_EQ(changed->nPaperHeight, 29703u);
    EXPECT_STREQ(changed->aPPDName, "SLOTS");
    EXPECT_STREQ(changed->aPortName, "lp0");
    EXPECT_EQ(changed->nDataLength, job->nDataLength);
    EXPECT_EQ(std::memcmp(XQemGetSetupData(changed), XQemGetSetupData(job), job->nDataLength), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(job), XQemGetSetupSize(job)), before);
    delete[] result;  // a plain byte array, the caller's

    user.onDialog(4001, [](ModalDialog& d) { buttonOf(d, WindowType::CancelButton)->Click(); });
    EXPECT_EQ(m_entry(job), nullptr);

    // A caller in C frees the changed block through the plain Qem_FreeSetup
    // (a mismatched free shows under the sanitizers).
    auto freeSetup = reinterpret_cast<void (*)(XQemPrinterSetup*)>(dlsym(m_library, "Qem_FreeSetup"));
    ASSERT_NE(freeSetup, nullptr) << dlerror();
    user.onDialog(4001, [](ModalDialog& d) { buttonOf(d, WindowType::OKButton)->Click(); });
    XQemPrinterSetup* again = m_entry(job);
    ASSERT_NE(again, nullptr);
    freeSetup(again);

    const std::string file = testfiles::readFile(systemProfile());
    XpDefaults::release();
    EXPECT_EQ(testfiles::readFile(systemProfile()), file);  // the entry wrote nothing
    XQemFreeSetup(job);
}

}  // namespace
