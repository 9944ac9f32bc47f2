// The PPD driver import over real PPD files from the system's driver
// packages, in a private installation.

#include "admin/PPDImportDialog.hpp"
#include "common/PathDialog.hpp"
#include "common/ImpPathDialog.hpp"
#include "common/ProgressDialog.hpp"
#include "platform/osl/OSecurity.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "registry/PrinterRegistry.hpp"
#include "registry/RecordingOwner.hpp"
#include "support/Gzip.hpp"
#include "support/PpdCorpus.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/ScriptedUser.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <regex>

namespace fs = std::filesystem;

namespace {

// A few real PPDs with distinct printer names, from the corpus the driver
// packages give (extracted once and kept for later runs).
struct Corpus {
    std::vector<std::string> files;
    std::vector<String> names;  // their *NickName values
};

Corpus& corpus() {
    static Corpus c = [] {
        Corpus made;
        for (const std::string& f : kestrel::test::PpdCorpus::cached(2)) {
            std::smatch m;
            const std::string text = testfiles::readFile(f);
            if (!std::regex_search(text, m, std::regex("\\*NickName:[ \t]*\"([^\"]*)\""))) continue;
            const String name(m[1].str());
            if (std::find(made.names.begin(), made.names.end(), name) != made.names.end()) continue;
            made.files.push_back(f);
            made.names.push_back(name);
        }
        return made;
    }();
    return c;
}

std::vector<String> entries(const ListBox& list) {
    std::vector<String> out;
    for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) out.push_back(list.GetEntry(i));
    return out;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

class PPDImport : public PrivateInstallation {
protected:
    void SetUp() override {
        // The chooser behind Browse moves the working directory.
        m_saved = fs::current_path();
        if (corpus().files.size() < 3) GTEST_SKIP() << "the PPD driver packages give too few files";
        fs::create_directories(driverDir());
        // The source: real drivers under extensions in any letter case, a
        // real driver under another extension, one that names no printer.
        fs::create_directories(source());
        fs::copy_file(corpus().files[0], source() + "/first.ppd");
        fs::copy_file(corpus().files[1], source() + "/Second.PpD");
        fs::copy_file(corpus().files[2], source() + "/third.Ps");
        fs::copy_file(corpus().files[0], source() + "/fourth.txt");
        testfiles::writeFile(source() + "/noname.PPD", "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n");
        testfiles::writeFile(source() + "/README", "drivers\n");
        fs::create_directories(other());
        fs::copy_file(corpus().files[1], other() + "/only.PPD");
        writeProfile("[windows]\ndevice=\n");
        PrivateInstallation::SetUp();
    }
    void TearDown() override {
        PrivateInstallation::TearDown();
        std::error_code ec;
        fs::current_path(m_saved, ec);
    }

    std::string source() const { return dir.file("source"); }
    std::string other() const { return dir.file("other"); }
    void rememberSource() const { writeProfile("[OrvoPrinter]\nLastPPDPath=" + source() + "\n"); }
    static String lastPath() {
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup("OrvoPrinter");
        return p->ReadKey("LastPPDPath");
    }
    // Selects the drivers of these printer names in the dialog's list.
    static void select(PPDImportDialog& d, const std::vector<String>& names) {
        for (const String& n : names) {
            const std::uint16_t pos = d.GetDriverList().GetEntryPos(n);
            ASSERT_NE(pos, LISTBOX_ENTRY_NOTFOUND) << n.str();
            d.GetDriverList().UserToggle(pos);
        }
    }

    fs::path m_saved;
};

TEST_F(PPDImport, ListsTheRememberedDirectoryByPrinterName) {
    rememberSource();
    XpDefaults::release();
    const int before = Application::GetRescheduleCount();
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    EXPECT_EQ(entries(dlg.GetPathBox()), (std::vector<String>{source()}));
    EXPECT_EQ(dlg.GetPathBox().GetSelectEntry(), source());
    // In listing order (Second.PpD, first.ppd, third.Ps); the .txt file and
    // the file without a printer name are passed over.
    const Corpus& c = corpus();
    EXPECT_EQ(entries(dlg.GetDriverList()), (std::vector<String>{c.names[1], c.names[0], c.names[2]}));
    EXPECT_EQ(*static_cast<String*>(dlg.GetDriverList().GetEntryData(0)), source() + "/Second.PpD");
    EXPECT_EQ(*static_cast<String*>(dlg.GetDriverList().GetEntryData(2)), source() + "/third.Ps");
    // The progress dialog handed events on once per driver file it read.
    EXPECT_EQ(Application::GetRescheduleCount() - before, 4);
    // The instructions name the OK button without its mnemonic mark.
    EXPECT_EQ(dlg.GetDriverText().GetText().Search("%s"), String::NotFound);
    EXPECT_NE(dlg.GetDriverText().GetText().Search("OK"), String::NotFound);
}

TEST_F(PPDImport, EachDirectoryIsListedOnceAndTheLastOneIsRemembered) {
    rememberSource();
    XpDefaults::release();
    {
        PPDImportDialog dlg(nullptr, dir.file("xprinter"));
        dlg.Import(other());
        dlg.Import(source());
        dlg.Import(other());
        EXPECT_EQ(entries(dlg.GetPathBox()), (std::vector<String>{source(), other()}));
        EXPECT_EQ(dlg.GetPathBox().GetSelectEntry(), other());
        EXPECT_EQ(entries(dlg.GetDriverList()), (std::vector<String>{corpus().names[1]}));
        // Choosing an entry of the source list lists it.
        dlg.GetPathBox().UserSelect(0);
        EXPECT_EQ(dlg.GetDriverList().GetEntryCount(), 3);
        dlg.GetPathBox().UserSelect(1);
        EXPECT_EQ(dlg.GetDriverList().GetEntryCount(), 1);
        EXPECT_EQ(lastPath(), other());
    }
    XpDefaults::release();  // writes the profile
    PPDImportDialog next(nullptr, dir.file("xprinter"));
    EXPECT_EQ(entries(next.GetPathBox()), (std::vector<String>{other()}));
    EXPECT_EQ(entries(next.GetDriverList()), (std::vector<String>{corpus().names[1]}));
}

// With nothing remembered the import starts where the system keeps its PPD
// files, and in the home directory on a system without such a directory.
TEST_F(PPDImport, FirstRunStartsInTheSystemsDriverDirectoryElseTheHomeDirectory) {
    String home;
    ASSERT_TRUE(OSecurity().getHomeDir(home));
    EXPECT_EQ(home, dir.file("home"));  // the fixture's HOME
    String expected = home;
    for (const char* system : {"/usr/share/cups/model", "/usr/share/ppd"})
        if (std::filesystem::is_directory(system)) expected = system;
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    EXPECT_EQ(entries(dlg.GetPathBox()), (std::vector<String>{expected}));
    EXPECT_EQ(lastPath(), expected);
}

TEST_F(PPDImport, OkCopiesTheSelectedDriversForTheCatalogue) {
    rememberSource();
    XpDefaults::release();
    ScriptedUser user;
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    const Corpus& c = corpus();
    user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
        select(d, {c.names[2], c.names[1]});
        d.GetOKButton().Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_OK);
    EXPECT_EQ(namesIn(driverDir()), (std::vector<std::string>{"Second.PPD", "third.PPD"}));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/third.PPD"), testfiles::readFile(c.files[2]));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/Second.PPD"), testfiles::readFile(c.files[1]));
    EXPECT_TRUE(user.messages().empty());

    // The catalogue rebuilt after OK offers both under their printer names.
    RecordingOwner owner;
    PrinterRegistry(owner).UpdateOtherDevices();
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup("other-devices");
    EXPECT_EQ(p->ReadKey(c.names[1]), PrinterRegistry::CatalogueValue("Second"));
    EXPECT_EQ(p->ReadKey(c.names[2]), PrinterRegistry::CatalogueValue("third"));
}

TEST_F(PPDImport, OkWithNothingSelectedStillEndsWithOneAndCancelWithZero) {
    rememberSource();
    XpDefaults::release();
    for (bool ok : {true, false}) {
        ScriptedUser user;
        PPDImportDialog dlg(nullptr, dir.file("xprinter"));
        user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
            if (ok) {
                d.GetOKButton().Click();
            } else {
                select(d, {corpus().names[0]});
                d.GetCancelButton().Click();
            }
        });
        EXPECT_EQ(dlg.Execute(), ok ? RET_OK : RET_CANCEL);
        EXPECT_TRUE(namesIn(driverDir()).empty());
    }
}

TEST_F(PPDImport, AnInstalledDriverIsReplacedOnlyWhenTheUserSaysSo) {
    rememberSource();
    XpDefaults::release();
    testfiles::writeFile(driverDir() + "/first.PPD", "installed\n");
    for (short answer : {RET_NO, RET_YES}) {
        ScriptedUser user;
        PPDImportDialog dlg(nullptr, dir.file("xprinter"));
        user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
            select(d, {corpus().names[0]});
            d.GetOKButton().Click();
        });
        user.answerNextMessage(answer);
        EXPECT_EQ(dlg.Execute(), RET_OK);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Query);
        EXPECT_EQ(user.messages()[0].textId, 1027);
        EXPECT_EQ(user.messages()[0].style, WB_YES_NO | WB_DEF_NO);
        EXPECT_NE(user.messages()[0].text.Search(driverDir() + "/first.PPD"), String::NotFound);
        EXPECT_EQ(testfiles::readFile(driverDir() + "/first.PPD"),
                  answer == RET_YES ? testfiles::readFile(corpus().files[0]) : "installed\n");
    }
}

TEST_F(PPDImport, AFailedCopyLeavesNothingBehindAndIsReported) {
    rememberSource();
    XpDefaults::release();
    // Where first.PPD would go there is a directory: that copy cannot work,
    // the other one can.
    fs::create_directories(driverDir() + "/first.PPD/keep");
    ScriptedUser user;
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
        select(d, {corpus().names[0], corpus().names[2]});
        d.GetOKButton().Click();
    });
    user.answerNextMessage(RET_YES);  // replace what is there
    user.acceptNextMessage();         // the error
    EXPECT_EQ(dlg.Execute(), RET_OK);
    EXPECT_EQ(namesIn(driverDir()), (std::vector<std::string>{"first.PPD", "third.PPD"}));
    EXPECT_TRUE(fs::exists(driverDir() + "/first.PPD/keep"));
    ASSERT_EQ(user.messages().size(), 2u);
    const ScriptedUser::Message& error = user.messages()[1];
    EXPECT_EQ(error.kind, MessBox::Kind::Error);
    EXPECT_EQ(error.textId, 1028);
    EXPECT_NE(error.text.Search(source() + "/first.ppd"), String::NotFound);
    EXPECT_EQ(error.text.Search("third"), String::NotFound);
}

// Compressed drivers are listed beside plain ones and installed
// decompressed under the name the catalogue reads; a damaged archive is
// reported by name and installs nothing, while the others are installed.
TEST_F(PPDImport, CompressedDriversAreInstalledDecompressedAndDamagedOnesReported) {
    const Corpus& c = corpus();
    const std::string zipped = dir.file("zipped");
    const std::string debian = testfiles::testData("ppd/compressed/HP-Fax-hpijs.ppd.gz");
    const std::string fax2 = testfiles::readFile(testfiles::testData("ppd/compressed/HP-Fax2-hpijs.ppd.gz"));
    const std::string cut = testfiles::gzipped(testfiles::readFile(c.files[2]));
    std::string badSum = fax2;
    badSum[badSum.size() - 6] ^= 0x55;
    fs::create_directories(zipped);
    fs::copy_file(debian, zipped + "/HP-Fax-hpijs.ppd.gz");
    testfiles::writeFile(zipped + "/Zipped.PPD.GZ", testfiles::gzipped(testfiles::readFile(c.files[0])));
    testfiles::writeFile(zipped + "/script.ps.gz", testfiles::gzipped(testfiles::readFile(c.files[1])));
    testfiles::writeFile(zipped + "/cut.ppd.gz", cut.substr(0, cut.size() / 2));
    testfiles::writeFile(zipped + "/badsum.ppd.gz", badSum);
    // Not listed: no archive at all, and an archive of no PPD file name.
    fs::copy_file(c.files[1], zipped + "/plain.ppd.gz");
    testfiles::writeFile(zipped + "/driver.gz", fax2);
    // A driver of the damaged archive's name is installed already.
    testfiles::writeFile(driverDir() + "/cut.PPD", "installed\n");
    writeProfile("[OrvoPrinter]\nLastPPDPath=" + zipped + "\n");
    XpDefaults::release();

    ScriptedUser user;
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    std::vector<String> listed = entries(dlg.GetDriverList());
    std::sort(listed.begin(), listed.end());
    std::vector<String> expected = {String("HP Fax hpijs"), String("HP Fax2 hpijs"), c.names[0], c.names[1],
                                    c.names[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
        select(d, expected);
        d.GetOKButton().Click();
    });
    user.answerNextMessage(RET_YES);  // replace cut.PPD
    user.acceptNextMessage();         // the damaged archives
    EXPECT_EQ(dlg.Execute(), RET_OK);

    EXPECT_EQ(namesIn(driverDir()),
              (std::vector<std::string>{"HP-Fax-hpijs.PPD", "Zipped.PPD", "cut.PPD", "script.PPD"}));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/HP-Fax-hpijs.PPD"), testfiles::gunzipped(debian));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/Zipped.PPD"), testfiles::readFile(c.files[0]));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/script.PPD"), testfiles::readFile(c.files[1]));
    EXPECT_EQ(testfiles::readFile(driverDir() + "/cut.PPD"), "installed\n");
    ASSERT_EQ(user.messages().size(), 2u);
    const ScriptedUser::Message& error = user.messages()[1];
    EXPECT_EQ(error.kind, MessBox::Kind::Error);
    EXPECT_EQ(error.textId, 1077);
    EXPECT_NE(error.text.Search(zipped + "/cut.ppd.gz"), String::NotFound);
    EXPECT_NE(error.text.Search(zipped + "/badsum.ppd.gz"), String::NotFound);
    EXPECT_EQ(error.text.Search("Zipped"), String::NotFound);

    // The catalogue rebuilt after OK offers the decompressed drivers.
    RecordingOwner owner;
    PrinterRegistry(owner).UpdateOtherDevices();
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup("other-devices");
    EXPECT_EQ(p->ReadKey("HP Fax hpijs"), PrinterRegistry::CatalogueValue("HP-Fax-hpijs"));
    EXPECT_EQ(p->ReadKey(c.names[0]), PrinterRegistry::CatalogueValue("Zipped"));
    EXPECT_EQ(p->ReadKey(c.names[1]), PrinterRegistry::CatalogueValue("script"));
}

TEST_F(PPDImport, BrowseListsTheChosenDirectoryAfterOkOnly) {
    rememberSource();
    XpDefaults::release();
    ScriptedUser user;
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    // Cancel in the chooser changes nothing; OK lists the directory.
    user.onDialog<PathDialog>([&](PathDialog& chooser) {
        EXPECT_EQ(chooser.GetImpl()->GetEdit()->GetText(), source());  // opens where the list is from
        chooser.GetImpl()->GetEdit()->SetText(other());
        chooser.GetImpl()->GetCancelButton()->Click();
    });
    dlg.GetSearchButton().Click();
    EXPECT_EQ(dlg.GetDriverList().GetEntryCount(), 3);
    EXPECT_EQ(dlg.GetPathBox().GetEntryCount(), 1);
    user.onDialog<PathDialog>([&](PathDialog& chooser) {
        chooser.GetImpl()->GetEdit()->SetText(other());
        chooser.GetImpl()->GetOKButton()->Click();
    });
    dlg.GetSearchButton().Click();
    EXPECT_EQ(entries(dlg.GetPathBox()), (std::vector<String>{source(), other()}));
    EXPECT_EQ(entries(dlg.GetDriverList()), (std::vector<String>{corpus().names[1]}));
}

// Blanks and commas would cut the base name where the catalogue reads it,
// and control characters cannot stand in the profile: each becomes an
// underscore, so the copied driver is catalogued under the name it arrived
// with.
TEST_F(PPDImport, UnusableCharactersInASourceNameBecomeUnderscoresSoTheDriverIsCatalogued) {
    const Corpus& c = corpus();
    struct Case { const char* what; std::string source; std::string copied; };
    const std::vector<Case> cases = {
        {"blanks and a comma", "My Printer,v2.ppd", "My_Printer_v2"},
        {"a newline", "line\nbreak.ppd", "line_break"},
        {"a tab and an escape", "tab\there\x1b.PS", "tab_here_"},
    };
    for (const Case& k : cases) {
        fs::remove_all(dir.file("odd"));
        fs::remove_all(driverDir());
        fs::create_directories(dir.file("odd"));
        fs::create_directories(driverDir());
        fs::copy_file(c.files[1], dir.file("odd") + "/" + k.source);
        writeProfile("[OrvoPrinter]\nLastPPDPath=" + dir.file("odd") + "\n");
        XpDefaults::release();
        ScriptedUser user;
        PPDImportDialog dlg(nullptr, dir.file("xprinter"));
        user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
            select(d, {c.names[1]});
            d.GetOKButton().Click();
        });
        EXPECT_EQ(dlg.Execute(), RET_OK) << k.what;
        EXPECT_EQ(namesIn(driverDir()), (std::vector<std::string>{k.copied + ".PPD"})) << k.what;

        RecordingOwner owner;
        PrinterRegistry(owner).UpdateOtherDevices();
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup("other-devices");
        EXPECT_EQ(p->ReadKey(c.names[1]), PrinterRegistry::CatalogueValue(String(k.copied))) << k.what;
    }
}

namespace {

// Runs an action the next time events are handed on, as a click or a key
// the user gave while the program was busy would be.
class WhenIdle {
public:
    explicit WhenIdle(std::function<void()> act) : m_act(std::move(act)) {
        Application::PostUserEvent(Link(this, &WhenIdle::run));
    }
    bool ran() const { return m_ran; }

private:
    static long run(void* self, void*) {
        auto* me = static_cast<WhenIdle*>(self);
        me->m_ran = true;
        me->m_act();
        return 0;
    }
    std::function<void()> m_act;
    bool m_ran = false;
};

ProgressDialog* shownProgressDialog() {
    for (Window* w : Application::GetWindows())
        if (auto* p = dynamic_cast<ProgressDialog*>(w); p && p->IsVisible()) return p;
    return nullptr;
}

}  // namespace

// The progress dialog hands events on while a directory is listed: what the
// user does in the import dialog meanwhile (choosing another directory,
// Browse, OK, Escape) must neither mix a second directory into the list nor
// end the dialog; the progress dialog's Cancel stays usable.
TEST_F(PPDImport, TheDialogIsBlockedWhileADirectoryIsListed) {
    rememberSource();
    XpDefaults::release();
    ScriptedUser user;  // fails on the chooser Browse would open
    PPDImportDialog dlg(nullptr, dir.file("xprinter"));
    dlg.Import(other());
    user.onDialog<PPDImportDialog>([&](PPDImportDialog& d) {
        bool progressCancelLive = false;
        const WhenIdle meddle([&] {
            ASSERT_TRUE(d.IsListing());
            ProgressDialog* progress = shownProgressDialog();
            ASSERT_NE(progress, nullptr);
            progressCancelLive = progress->GetCancelButton().IsEnabled();
            d.GetPathBox().UserSelect(1);  // other, listed at once
            d.GetSearchButton().Click();
            d.GetDriverList().UserToggle(0);
            d.GetOKButton().Click();
            d.TypeKey(0, KEY_ESCAPE);
            d.TypeKey(0, KEY_RETURN);
            EXPECT_FALSE(d.IsEnded());
        });
        d.GetPathBox().UserSelect(0);  // the source: listed with events handed on
        ASSERT_TRUE(meddle.ran());
        EXPECT_TRUE(progressCancelLive);
        EXPECT_FALSE(d.IsListing());
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(d.GetPathBox().GetSelectEntry(), source());
        const Corpus& c = corpus();
        EXPECT_EQ(entries(d.GetDriverList()), (std::vector<String>{c.names[1], c.names[0], c.names[2]}));
        EXPECT_EQ(d.GetDriverList().GetSelectEntryCount(), 0);
        // After the listing the controls work again.
        for (Window* w : std::initializer_list<Window*>{&d.GetOKButton(), &d.GetCancelButton(), &d.GetPathBox(),
                                                        &d.GetSearchButton(), &d.GetDriverList()})
            EXPECT_TRUE(w->IsEnabled()) << DescribeWindow(*w);
        d.GetCancelButton().Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    EXPECT_TRUE(namesIn(driverDir()).empty());
    EXPECT_EQ(lastPath(), source());
}
