// The "setup" command: the settings shown as the setup dialog shows them,
// choices made through the dialog and stored as its OK stores them, and
// every refusal leaving the printer-defaults file as it was.

#include "console/PrinterCommandFixture.hpp"

#include "common/XpResId.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The tests build on how the fixture's printer Slots starts out: A4 from the upper tray, portrait,
// scale 100, stapling Corner and the comment "Second floor". A change to any of these in the
// fixture changes what the cases below expect.
class SetupCommandTest : public PrinterCommandFixture {};

// Arguments take effect from left to right, each on the state the earlier ones left, and storing
// comes only after the last. The order within a case therefore matters: with Manual chosen first,
// Env10 is refused for the stapling, while from the stored upper tray it is refused for the tray.
TEST_F(SetupCommandTest, ChoicesAreMadeThroughTheDialogAndStoredAsItsOKStoresThem) {
    // Lengths are in hundredths of a millimetre: Letter is 8.5 inches wide, and 8.5 * 2540 is the
    // PaperWidth 21590. The driver's margins 635 and 1270 are a quarter and half an inch.
    // Margins=driver replaces all four margins, so it overwrites the MarginLeft=5 before it and
    // uses the paper chosen by then, while the MarginBottom=1000 after it stays. InputSlot=Lower
    // also stores position 1, counted from Upper as 0. An empty margin means not set and is
    // different from 0, which is stored as a number.
    const std::vector<CommandCase> cases = {
        {"a PPD option and job settings, stored with the group's other keys kept",
         {"Slots", "PageSize=Letter", "Orientation=Landscape", "Scale=80"}, ConsoleExit::Ok,
         {{"PPD_PageSize", "Letter"}, {"Paper", "User"}, {"PaperWidth", "21590"}, {"Orientation", "Landscape"},
          {"Scale", "80"}, {"PPD_InputSlot", "Upper"}, {"Comment", "Second floor"}},
         {}, nullptr},
        {"Paper names PageSize, PPD_ names an option as the group stores it",
         {"Slots", "Paper=Letter", "PPD_Duplex=DuplexNoTumble"}, ConsoleExit::Ok,
         {{"PPD_PageSize", "Letter"}, {"PPD_Duplex", "DuplexNoTumble"}}, {}, nullptr},
        {"device page options, level, depth, colour and compression",
         {"Slots", "Resolution=300dpi", "Stapling=Edge", "PSLevel=2", "Depth=24", "Color=FALSE", "Compress=FALSE"},
         ConsoleExit::Ok,
         {{"PPD_Resolution", "300dpi"}, {"PPD_Stapling", "Edge"}, {"PSLevel", "2"}, {"Depth", "24"},
          {"Color", "FALSE"}, {"Compress", "FALSE"}},
         {}, nullptr},
        {"a tray by its option also stores its position; Duplex= chooses the printer's default",
         {"Slots", "InputSlot=Lower", "Duplex="}, ConsoleExit::Ok,
         {{"PPD_InputSlot", "Lower"}, {"InputSlot", "1"}, {"PPD_Duplex", ""}}, {}, nullptr},
        {"a choice earlier on the line forbids a later one", {"Slots", "InputSlot=Manual", "PageSize=EnvDL"},
         ConsoleExit::Failed, {}, {4005}, "Not offered while Paper Tray is Manual Feed: Envelope DL"},
        {"the reason given is the one that holds after the earlier choices",
         {"Slots", "InputSlot=Manual", "PageSize=Env10"}, ConsoleExit::Failed, {}, {4005},
         "Not offered while Stapling is One Staple: Envelope #10"},
        {"a paper the tray forbids is refused with the constraint that forbids it",
         {"Slots", "PageSize=Env10"}, ConsoleExit::Failed, {}, {4005},
         "Not offered while Paper Tray is Upper Tray: Envelope #10, Envelope DL"},
        {"a refusal stores nothing of the choices before it",
         {"Slots", "Orientation=Landscape", "PageSize=Env10"}, ConsoleExit::Failed, {}, {4005}, nullptr},
        {"an unknown key names the keys offered", {"Slots", "Colour=TRUE"}, ConsoleExit::Failed, {}, {},
         "its keys are: Orientation, Scale, PSLevel, Depth, Color, Compress, PageSize, Duplex, InputSlot, "
         "Resolution, Stapling"},
        {"PageRegion follows the paper and is not offered", {"Slots", "PageRegion=Letter"}, ConsoleExit::Failed, {},
         {}, "no key \"PageRegion\""},
        {"an option the driver lacks names the options offered", {"Slots", "PageSize=A7"}, ConsoleExit::Failed, {},
         {}, "PageSize offers A4, Letter, not \"A7\""},
        {"a device option without the printer's-default choice", {"Slots", "Resolution="}, ConsoleExit::Failed, {},
         {}, "Resolution offers 300dpi, 600dpi, not \"\""},
        {"a scale outside the field's limits", {"Slots", "Scale=0"}, ConsoleExit::Failed, {}, {},
         "Scale takes a whole number from 1 to 10000"},
        {"a level above the driver's", {"Slots", "PSLevel=4"}, ConsoleExit::Failed, {}, {},
         "PSLevel takes a whole number from 1 to 3"},
        {"a number that is no number", {"Slots", "Depth=8bit"}, ConsoleExit::Failed, {}, {}, "Depth takes"},
        {"a flag is TRUE or FALSE", {"Slots", "Color=yes"}, ConsoleExit::Failed, {}, {}, "Color is TRUE"},
        {"an orientation the list lacks", {"Slots", "Orientation=Upside"}, ConsoleExit::Failed, {}, {},
         "Orientation offers Portrait, Landscape"},
        {"a word without KEY=", {"Slots", "Landscape"}, ConsoleExit::Failed, {}, {}, "no KEY=OPTION"},
        {"an unknown printer names the printers", {"Nobody", "Scale=50"}, ConsoleExit::Failed, {}, {},
         "there is no printer named \"Nobody\"; the printers are: Slots, Laser, Lost"},
        {"a printer whose driver is missing: the dialog's OK says so", {"Lost", "Scale=50"}, ConsoleExit::Failed, {},
         {4007}, "The driver GONE of this printer was not found"},
        {"the other settings page's margins and comment, the others not set",
         {"Slots", "MarginLeft=1000", "MarginBottom=250", "Comment=Room 2, by the window"}, ConsoleExit::Ok,
         {{"MarginLeft", "1000"}, {"MarginBottom", "250"}, {"MarginTop", ""}, {"MarginRight", ""},
          {"Comment", "Room 2, by the window"}, {"PPD_PageSize", "A4"}},
         {}, nullptr},
        {"an empty margin is not set; the limits are taken",
         {"Slots", "MarginTop=100000", "MarginRight=0", "MarginTop="}, ConsoleExit::Ok,
         {{"MarginTop", ""}, {"MarginRight", "0"}, {"Comment", "Second floor"}}, {}, nullptr},
        {"a margin above the field's limit", {"Slots", "MarginTop=100001"}, ConsoleExit::Failed, {}, {},
         "MarginTop takes a whole number from 0 to 100000 or nothing, not \"100001\""},
        {"a margin in millimetres is no whole number of hundredths", {"Slots", "MarginLeft=1.5"},
         ConsoleExit::Failed, {}, {}, "MarginLeft takes a whole number"},
        {"a comment with a line end", {"Slots", "Comment=one\ntwo"}, ConsoleExit::Failed, {}, {},
         "Comment is one line of text"},
        {"the driver's margins for the paper chosen before, a margin typed after them kept",
         {"Slots", "MarginLeft=5", "PageSize=Letter", "Margins=driver", "MarginBottom=1000"}, ConsoleExit::Ok,
         {{"MarginLeft", "635"}, {"MarginRight", "635"}, {"MarginTop", "635"}, {"MarginBottom", "1000"}}, {}, nullptr},
        {"the driver's margins of the stored paper", {"Slots", "Margins=driver"}, ConsoleExit::Ok,
         {{"MarginLeft", "635"}, {"MarginRight", "635"}, {"MarginTop", "1270"}, {"MarginBottom", "1270"}}, {},
         nullptr},
        {"Margins takes only driver", {"Slots", "Margins=0"}, ConsoleExit::Failed, {}, {},
         "Margins takes only \"driver\""},
    };
    // The cases do not see each other's stores: the stored paper's margins are those of A4
    // although the case before chose Letter. Refusals that come from the dialog carry a message
    // number, 4005 for a constraint and 4007 for a missing driver. Unknown keys, options not in a
    // list and numbers out of range carry none and are checked by their text alone.
    expectCases("setup", kSlotsGroup, cases);
}

TEST_F(SetupCommandTest, ShowsEachKeyWithItsChoiceTheChoicesOfferedAndWhyOthersAreNot) {
    const Outcome o = invoke("setup", {"Slots"});
    ASSERT_EQ(o.status, ConsoleExit::Ok) << o.err;
    // The pieces are searched for one by one, so order is tested only inside a piece. The one for
    // InputSlot runs on into "Resolution" to prove that no "Not offered" line stands between the
    // two keys. Its "" is the printer's default, a choice that the lists for PageSize and Stapling
    // do not have.
    for (const char* line : {"Slots: settings in [SLOTS,PostScript,lp0]\n", "Orientation=Portrait\n    offered: Portrait, Landscape\n",
                             "Scale=100\n    offered: 1 to 10000\n", "PSLevel=3\n    offered: 1 to 3\n",
                             "Color=TRUE\n", "PageSize=A4  (Paper Size)\n    offered: A4, Letter\n"
                             "    Not offered while Paper Tray is Upper Tray: Envelope #10, Envelope DL\n",
                             "InputSlot=Upper  (Paper Tray)\n    offered: \"\", Upper, Lower, Manual\nResolution",
                             "Stapling=Corner\n    offered: Corner, Edge\n"})
        EXPECT_NE(o.out.find(line), std::string::npos) << line << " in\n" << o.out;

    // A stored choice is shown, and so is what it rules out now.
    ASSERT_EQ(invoke("setup", {"Slots", "InputSlot=Manual", "Stapling=Edge"}).status, ConsoleExit::Ok);
    // The choices were stored by the call before, so this one has to read them back from the
    // profile. It names only the printer and therefore changes nothing.
    const Outcome json = invoke("setup", {"Slots"}, {}, false, true);
    ASSERT_EQ(json.status, ConsoleExit::Ok) << json.err;
    // The empty string comes first in "offered" as the printer's default, and the empty
    // "notOffered" list is still written out.
    EXPECT_NE(json.out.find("{\"key\":\"InputSlot\",\"label\":\"Paper Tray\",\"value\":\"Manual\",\"offered\":[\"\","
                            "\"Upper\",\"Lower\",\"Manual\"],\"notOffered\":[]}"),
              std::string::npos)
        << json.out;
    // The text stops after "max", so fields that follow it are not fixed by this test.
    EXPECT_NE(json.out.find("{\"key\":\"Scale\",\"label\":\"\",\"value\":\"100\",\"min\":1,\"max\":10000"),
              std::string::npos)
        << json.out;
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // output begins with this text.
    EXPECT_EQ(json.out.rfind("{\"printer\":\"Slots\",\"group\":\"SLOTS,PostScript,lp0\",\"settings\":[", 0), 0u);
    // Together with the check of the beginning, this shows that the settings list is closed last
    // and that a line end follows it.
    EXPECT_EQ(json.out.substr(json.out.size() - 3), "]}\n");
}

TEST_F(SetupCommandTest, DryRunShowsTheChangeAndWritesNothing) {
    const std::string before = testfiles::readFile(systemProfile());
    const Outcome o = invoke("setup", {"Slots", "PageSize=Letter"}, {}, true);
    EXPECT_EQ(o.status, ConsoleExit::Ok) << o.err;
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
    // The leading + marks an added line of the change shown.
    EXPECT_NE(o.out.find("+PPD_PageSize=Letter\n"), std::string::npos) << o.out;
    // The leading blank marks a line that stays as it is, so the change is shown with unchanged
    // lines of the group around it.
    EXPECT_NE(o.out.find(" Comment=Second floor\n"), std::string::npos) << o.out;
    // A refused choice shows no change either.
    const Outcome refused = invoke("setup", {"Slots", "PageSize=Env10"}, {}, true);
    EXPECT_EQ(refused.status, ConsoleExit::Failed);
    // The refusal comes before any change is printed, so a script reading the output never gets
    // one that would not be stored.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
}

TEST_F(SetupCommandTest, TheBuiltProgramRefusesWithTheConstraintAndStoresWhatItTakes) {
    const std::string before = testfiles::readFile(systemProfile());
    ProcessResult run = runProgram({"setup", "Slots", "PageSize=Env10"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Failed) << run.error;
    // The error repeats the choice as it was typed, which tells the user which argument of a
    // longer line was refused.
    EXPECT_NE(run.error.find("PageSize=Env10 is refused by the driver's constraints"), std::string::npos) << run.error;
    // The expected sentence is built from the same resource as the message, so a new wording of
    // 4005 does not break this test. The values go in as the option's label, its present choice
    // and the papers it rules out; in another order the sentence would not match.
    EXPECT_NE(run.error.find(XpResString(4005).Format({"Paper Tray", "Upper Tray", "Envelope #10, Envelope DL"}).str()),
              std::string::npos)
        << run.error;
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);

    // The option stands after the printer's name here, so the program must accept options between
    // its other arguments.
    run = runProgram({"setup", "Slots", "--dry-run", "Duplex=DuplexTumble"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    EXPECT_NE(run.output.find("+PPD_Duplex=DuplexTumble"), std::string::npos) << run.output;
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);

    // The file was still unchanged after the dry run, so the value found below can only come from
    // this run.
    run = runProgram({"setup", "Slots", "Duplex=DuplexTumble"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    EXPECT_EQ(stored(kSlotsGroup, "PPD_Duplex"), "DuplexTumble");

    run = runProgram({"setup", "Slots", "--json"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    // A new process shows the value, so it must have been read from the file and not from memory.
    // The key is Duplex here although the group stores it as PPD_Duplex, and the label is the
    // driver's own text.
    EXPECT_NE(run.output.find("\"key\":\"Duplex\",\"label\":\"Double-Sided Printing\",\"value\":\"DuplexTumble\""),
              std::string::npos)
        << run.output;

    // setup asks nothing, so it takes no answer; its help lists the keys.
    run = runProgram({"setup", "Slots", "--yes", "Scale=50"});
    // Scale=50 is a valid setting, so --yes alone is what makes this a Usage error.
    EXPECT_EQ(run.exitCode, ConsoleExit::Usage) << run.error;
    run = runProgram({"setup", "--help"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok);
    // "PPD_KEY=" is the help's general form for the driver's options and not a key that can be
    // set. The margins and Comment are left out because the test of the other settings page looks
    // for them.
    for (const char* key : {"Orientation=", "Scale=", "PSLevel=", "Depth=", "Color=", "Compress=", "Paper=", "PPD_KEY="})
        EXPECT_NE(run.output.find(key), std::string::npos) << key << " in\n" << run.output;
}

}  // namespace
