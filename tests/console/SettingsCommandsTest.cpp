// The "queue-settings" and "fax-settings" commands and the other settings
// page's keys of "setup": the settings shown as their dialogs show them,
// values typed into the dialogs' fields and stored as their OK stores them,
// and every refusal and dry run leaving the printer-defaults file as it was.

#include "console/PrinterCommandFixture.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace {

// The printer commands' configuration with queue command and fax settings
// of its own in the group both dialogs store into.
class SettingsCommandsTest : public PrinterCommandFixture {
protected:
    // Both commands store into this group, and the cases look their expected entries up in it. The
    // name is also spelled out in the constructor's text, in the Python reader's assertion and in
    // the expected headings, so a change here has to be made in those places too.
    static constexpr const char* kGroup = "OrvoPrinter";

    // The base class is constructed first, so there is a profile to read and extend here. The
    // group gets only four keys on purpose: the tests expect the two commands and the two tokens
    // left out to be shown as "lpstat -v", "lp -d (PRINTER)", "< >" and "<: >", and to be stored
    // that way once the dialog's OK runs.
    SettingsCommandsTest() {
        // The group header is joined straight onto the text read, so that text has to end with a
        // line end; otherwise the header would become part of the last entry.
        writeProfile(testfiles::readFile(systemProfile()) +
                     "[OrvoPrinter]\n"
                     "FaxCmdLine=sendfax -n (PHONE) (TMP)\n"
                     "FaxUsePipe=TRUE\n"
                     "PrinterQueueForeTokenCount=3\n"
                     "OverrideNormalProcedure=TRUE\n");
    }

    // The JSON output read by a real parser, one line per setting:
    // "key|label|value|min|max|empty|offered".
    static std::string parsedJson(const std::string& json) {
        // An absent "min", "max" or "empty" becomes an empty column and an absent "offered"
        // becomes "-", so a setting without a list of choices differs from one whose list is
        // empty. The key, label and value must be present as strings: a missing one or a number
        // raises an exception in Python, which makes the process fail.
        const char* const reader =
            "import json, sys\n"
            "d = json.load(sys.stdin)\n"
            "assert d['group'] == 'OrvoPrinter', d\n"
            "for s in d['settings']:\n"
            "    print('|'.join([s['key'], s['label'], s['value'], str(s.get('min', '')), str(s.get('max', '')),\n"
            "                    str(s.get('empty', '')), ','.join(s.get('offered', ['-']))]))\n";
        // The test needs python3 on the machine. json.load also refuses text after the closing
        // brace, so stray output of the command fails here, where a search for a substring would
        // pass it.
        ProcessResult parsed = Process::Program({"python3", "-c", reader})
                                   .Input(ProcessInput::Buffer(json))
                                   .Output(ProcessStream::Capture())
                                   .Error(ProcessStream::Capture())
                                   .Run();
        // This cannot be an ASSERT, because a fatal assertion returns without a value and this
        // function returns a string. After a failure the caller goes on with whatever the script
        // printed.
        EXPECT_TRUE(parsed.Succeeded()) << parsed.Describe() << parsed.error << json;
        return parsed.output;
    }
};

// Cases cannot build on one another: the second expects "lpstat -v" and "TRUE" although the first
// stored "lpstat -a" and "FALSE". A new case must therefore name all it needs on its own command
// line.
TEST_F(SettingsCommandsTest, ValuesAreTypedIntoTheDialogsAndStoredAsTheirOKStoresThem) {
    // A case holds its name, the arguments, the exit status, the entries expected in the group,
    // the message numbers and a piece of the error text or nullptr. Tokens are stored between <
    // and > so that blanks at their ends survive: " accepting" becomes "< accepting>" and an empty
    // token "<>". A value already wrapped is not wrapped again. "<a>>" is refused because its
    // inner text "a>" ends with >, while "<a<b>c>" passes, as its inner text "a<b>c" neither
    // starts with < nor ends with >.
    const std::vector<CommandCase> queue = {
        {"every queue setting, the fax settings of the group kept",
         {"list-command=lpstat -a", "print-command=lp -o raw -d (PRINTER)", "before=", "before-count=0",
          "after= accepting", "list-first=FALSE"},
         ConsoleExit::Ok,
         {{"PrinterQueueCommand", "lpstat -a"}, {"PrintCommand", "lp -o raw -d (PRINTER)"},
          {"PrinterQueueForeToken", "<>"}, {"PrinterQueueForeTokenCount", "0"},
          {"PrinterQueueAftToken", "< accepting>"}, {"OverrideNormalProcedure", "FALSE"},
          {"FaxCmdLine", "sendfax -n (PHONE) (TMP)"}, {"FaxUsePipe", "TRUE"}},
         {}, nullptr},
        {"the fields not named are stored as the dialog shows them; a token given between < and > is stored once",
         {"before=<device for >", "before-count=99"}, ConsoleExit::Ok,
         {{"PrinterQueueForeToken", "<device for >"}, {"PrinterQueueForeTokenCount", "99"},
          {"PrinterQueueCommand", "lpstat -v"}, {"PrinterQueueAftToken", "<: >"}, {"PrintCommand", "lp -d (PRINTER)"},
          {"OverrideNormalProcedure", "TRUE"}},
         {}, nullptr},
        {"a later value for a key replaces an earlier one", {"before-count=5", "before-count=7"},
         ConsoleExit::Ok, {{"PrinterQueueForeTokenCount", "7"}}, {}, nullptr},
        {"a token the dialog would store cut", {"after=<a>>"}, ConsoleExit::Failed, {}, {},
         "after cannot be \"<a>>\": the text between < and > cannot start with < or end with >"},
        {"a token starting with < unwrapped", {"before=<x"}, ConsoleExit::Failed, {}, {}, "before cannot be"},
        {"< and > inside a token are kept", {"before=<a<b>c>", "after=x>y"}, ConsoleExit::Ok,
         {{"PrinterQueueForeToken", "<a<b>c>"}, {"PrinterQueueAftToken", "<x>y>"}}, {}, nullptr},
        {"a count above the field's limit", {"before-count=100"}, ConsoleExit::Failed, {}, {},
         "before-count takes a whole number from 0 to 99, not \"100\""},
        {"a count that is no whole number", {"before-count=-1"}, ConsoleExit::Failed, {}, {},
         "before-count takes a whole number from 0 to 99, not \"-1\""},
        {"a refusal stores nothing of the values before it",
         {"list-command=lpstat -a", "list-first=yes"}, ConsoleExit::Failed, {}, {},
         "list-first is TRUE or FALSE, not \"yes\""},
        {"a line end the field cannot hold", {"list-command=lpstat\nFaxCmdLine=rm -rf"},
         ConsoleExit::Failed, {}, {}, "list-command is one line of text without control characters"},
        {"an unknown key names the keys", {"command=lpstat"}, ConsoleExit::Failed, {}, {},
         "the queue settings have no key \"command\"; the keys are: list-command, print-command, before, "
         "before-count, after, list-first"},
        {"a word without KEY=", {"lpstat"}, ConsoleExit::Failed, {}, {},
         "\"lpstat\" is no KEY=VALUE; see kestrel-admin queue-settings --help"},    };
    expectCases("queue-settings", kGroup, queue);

    // The mode is stored as a flag: pipe becomes FaxUsePipe=TRUE and file becomes FALSE. The first
    // case expects the count 3 of the constructor, so nothing the queue cases stored may still be
    // there. A carriage return is refused just like the line feed in the queue cases.
    const std::vector<CommandCase> fax = {
        {"the fax command and the file mode, the queue settings of the group kept",
         {"command=faxspool -q (PHONE) (TMP)", "mode=file"}, ConsoleExit::Ok,
         {{"FaxCmdLine", "faxspool -q (PHONE) (TMP)"}, {"FaxUsePipe", "FALSE"},
          {"PrinterQueueForeTokenCount", "3"}, {"OverrideNormalProcedure", "TRUE"}},
         {}, nullptr},
        {"the pipe mode alone keeps the command", {"mode=pipe"}, ConsoleExit::Ok,
         {{"FaxCmdLine", "sendfax -n (PHONE) (TMP)"}, {"FaxUsePipe", "TRUE"}}, {}, nullptr},
        {"a mode the dialog lacks", {"command=sendfax (PHONE)", "mode=stdin"}, ConsoleExit::Failed, {},
         {}, "mode is pipe or file, not \"stdin\""},
        {"a fax command with a line end", {"command=a\rb"}, ConsoleExit::Failed, {}, {},
         "command is one line of text"},
        {"an unknown fax key names the keys", {"pipe=TRUE"}, ConsoleExit::Failed, {}, {},
         "the fax settings have no key \"pipe\"; the keys are: command, mode"},

    };
    expectCases("fax-settings", kGroup, fax);
}

TEST_F(SettingsCommandsTest, ShowsTheSettingsAsTheDialogsShowThem) {
    // Without a KEY=VALUE the command shows the settings and stores nothing.
    const Outcome queue = invoke("queue-settings", {});
    ASSERT_EQ(queue.status, ConsoleExit::Ok) << queue.err;
    // The whole output is compared, so the order of the keys, the two blanks before a label and
    // the indented "offered" line are all fixed here. That line appears only for a setting with a
    // range or a list of choices; free text has none.
    EXPECT_EQ(queue.out,
              "queue settings in [OrvoPrinter]\n"
              "list-command=lpstat -v  (Command that lists the print queues)\n"
              "print-command=lp -d (PRINTER)  (Print command for new queues ((PRINTER) is the queue name))\n"
              "before=< >  (Text before the queue name)\n"
              "before-count=3  (How often it comes first)\n"
              "    offered: 0 to 99\n"
              "after=<: >  (Text after the queue name)\n"
              "list-first=TRUE  (Run this listing command before the built-in ones)\n"
              "    offered: TRUE, FALSE\n");

    // The last two arguments of invoke are the dry run and the JSON output.
    const Outcome queueJson = invoke("queue-settings", {}, {}, false, true);
    ASSERT_EQ(queueJson.status, ConsoleExit::Ok) << queueJson.err;
    // The columns after the value are min, max, empty and offered. The count reads "3|0|99||-", a
    // range without a list, and list-first reads "TRUE||||TRUE,FALSE", a list without a range.
    EXPECT_EQ(parsedJson(queueJson.out),
              "list-command|Command that lists the print queues|lpstat -v||||-\n"
              "print-command|Print command for new queues ((PRINTER) is the queue name)|lp -d (PRINTER)||||-\n"
              "before|Text before the queue name|< >||||-\n"
              "before-count|How often it comes first|3|0|99||-\n"
              "after|Text after the queue name|<: >||||-\n"
              "list-first|Run this listing command before the built-in ones|TRUE||||TRUE,FALSE\n");

    const Outcome fax = invoke("fax-settings", {});
    ASSERT_EQ(fax.status, ConsoleExit::Ok) << fax.err;
    // The profile holds FaxUsePipe=TRUE, which is shown under the name of the choice, pipe, and
    // not as the flag.
    EXPECT_EQ(fax.out,
              "fax settings in [OrvoPrinter]\n"
              "command=sendfax -n (PHONE) (TMP)  (Fax command: (PHONE) stands for the phone number, (TMP) for the "
              "job file.)\n"
              "mode=pipe  (Pass the job on the standard input)\n"
              "    offered: pipe, file\n");
    const Outcome faxJson = invoke("fax-settings", {}, {}, false, true);
    EXPECT_EQ(parsedJson(faxJson.out),
              "command|Fax command: (PHONE) stands for the phone number, (TMP) for the job file.|"
              "sendfax -n (PHONE) (TMP)||||-\n"
              "mode|Pass the job on the standard input|pipe||||pipe,file\n");

    // The other settings page comes last in the setup, after the driver's options.
    ASSERT_EQ(invoke("setup", {"Slots", "MarginLeft=1270"}).status, ConsoleExit::Ok);
    // One margin was stored just above, so the page now has a set margin beside three that are not
    // set. Those are shown with nothing after the equals sign.
    const Outcome setup = invoke("setup", {"Slots"});
    ASSERT_EQ(setup.status, ConsoleExit::Ok) << setup.err;
    const std::string page = "MarginLeft=1270\n    offered: \"\", 0 to 100000\n"
                             "MarginTop=\n    offered: \"\", 0 to 100000\n"
                             "MarginRight=\n    offered: \"\", 0 to 100000\n"
                             "MarginBottom=\n    offered: \"\", 0 to 100000\n"
                             "Comment=Second floor\n";
    // The sizes are unsigned, so with a shorter output the subtraction below would wrap round and
    // substr would throw. The check has to stop the test before that.
    ASSERT_GE(setup.out.size(), page.size());
    // Only the end of the output is compared, which proves that the page comes last without fixing
    // what the driver's options print before it.
    EXPECT_EQ(setup.out.substr(setup.out.size() - page.size()), page) << setup.out;
    const Outcome setupJson = invoke("setup", {"Slots"}, {}, false, true);
    // "empty" is true because a margin may be left unset, which the range 0 to 100000 alone would
    // not tell.
    EXPECT_NE(setupJson.out.find("{\"key\":\"MarginTop\",\"label\":\"\",\"value\":\"\",\"min\":0,\"max\":100000,"
                                 "\"empty\":true,\"notOffered\":[]},"),
              std::string::npos)
        << setupJson.out;
    // The closing "]}" belongs to the settings list and the whole object, so this match also
    // proves that Comment is the last entry.
    EXPECT_NE(setupJson.out.find("{\"key\":\"Comment\",\"label\":\"\",\"value\":\"Second floor\",\"notOffered\":[]}]}"),
              std::string::npos)
        << setupJson.out;
}

TEST_F(SettingsCommandsTest, DriverMarginsAreRefusedForAPaperTheDriverGivesNoneFor) {
    // The demo's driver without its printable areas.
    std::istringstream laser(testfiles::readFile(driverDir() + "/KESTREL_LASER.PPD"));
    // Dropping each line that contains "ImageableArea" also drops a line whose keyword merely
    // includes it, such as a default. getline removes the line ends, so they are put back.
    std::string ppd;
    for (std::string line; std::getline(laser, line);)
        if (line.find("ImageableArea") == std::string::npos) ppd += line + "\n";
    // The file name has to match the driver name BARE in the device entry added below.
    testfiles::writeFile(driverDir() + "/BARE.PPD", ppd);
    std::string profile = testfiles::readFile(systemProfile());
    // "[devices]" and its line end are 10 characters, so the new printer becomes the first entry
    // of that group. The profile must hold the header in exactly this form.
    profile.insert(profile.find("[devices]\n") + 10, "Bare=BARE PostScript,lp1\n");
    writeProfile(profile);
    // The reload has to follow the write, so that what it reads includes the new printer.
    reloadProfile();
    // The group name is made of the driver, the device and the port of the entry "BARE
    // PostScript,lp1". The second case takes the same MarginLeft=5 alone, which shows that the
    // first is refused for Margins=driver and not for the number.
    expectCases("setup", "BARE,PostScript,lp1",
                {{"the button would put back the stored margins: refused", {"Bare", "MarginLeft=5", "Margins=driver"},
                  ConsoleExit::Failed, {}, {}, "the driver gives no margins for the paper \"A4\""},
                 {"the margins typed are taken", {"Bare", "MarginLeft=5"}, ConsoleExit::Ok, {{"MarginLeft", "5"}}, {},
                  nullptr}});
}

TEST_F(SettingsCommandsTest, DryRunShowsTheChangeAndWritesNothing) {
    const std::string before = testfiles::readFile(systemProfile());
    const std::pair<const char*, std::vector<std::string>> runs[] = {
        {"queue-settings", {"before-count=4"}},
        {"fax-settings", {"mode=file"}},
        {"setup", {"Slots", "Comment=Basement"}},
    };
    // These entries go with the runs above by index, so both lists must be kept in the same order.
    // Each one expects the removed line directly followed by the added one.
    const char* const changes[] = {"-PrinterQueueForeTokenCount=3\n+PrinterQueueForeTokenCount=4\n",
                                   "-FaxUsePipe=TRUE\n+FaxUsePipe=FALSE\n",
                                   "-Comment=Second floor\n+Comment=Basement\n"};
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        SCOPED_TRACE(runs[i].first);
        const Outcome o = invoke(runs[i].first, runs[i].second, {}, true);
        EXPECT_EQ(o.status, ConsoleExit::Ok) << o.err;
        EXPECT_NE(o.out.find(changes[i]), std::string::npos) << o.out;
        // Comparing inside the loop ties a file that was written to the command named in the
        // trace.
        EXPECT_EQ(testfiles::readFile(systemProfile()), before);
    }
    // A refused value shows no change either.
    const Outcome refused = invoke("queue-settings", {"before-count=4", "before-count=400"}, {}, true);
    EXPECT_EQ(refused.status, ConsoleExit::Failed);
    // before-count=4 is valid by itself, but the 400 after it refuses the whole command, so not
    // even the first change is shown.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
}

// In "queue alpha is ready" the text up to the first blank is skipped, as before is one blank with
// a count of 1. The name then runs up to " is", which leaves "alpha".
TEST_F(SettingsCommandsTest, StoredQueueSettingsDriveTheNextDiscovery) {
    // A listing of the administrator's own, run before the built-in ones.
    const Outcome set = invoke("queue-settings", {"list-command=printf 'queue alpha is ready\\nqueue beta is ready\\n'",
                                                  "before= ", "before-count=1", "after= is",
                                                  "print-command=lpr -P (PRINTER)", "list-first=TRUE"});
    // The doubled backslashes reach the command as a backslash and an n, which printf turns into
    // line ends. The value itself stays one line, as list-command demands.
    ASSERT_EQ(set.status, ConsoleExit::Ok) << set.err;
    const Outcome found = invoke("discover", {});
    EXPECT_EQ(found.status, ConsoleExit::Ok) << found.err;
    // The new queue's port entry is the stored print command with (PRINTER) replaced by the name
    // found: "lpr -P (PRINTER)" becomes "lpr -P alpha".
    EXPECT_EQ(stored("ports", "alpha"), "lpr -P alpha");
    EXPECT_EQ(stored("ports", "beta"), "lpr -P beta");
}

TEST_F(SettingsCommandsTest, TheBuiltProgramTakesTheKeysItsHelpLists) {
    const std::string before = testfiles::readFile(systemProfile());
    // From here on the program runs as a process of its own, so the command line, the exit code
    // and the separate error output are tested as well.
    ProcessResult run = runProgram({"queue-settings", "before-count=100"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Failed) << run.error;
    EXPECT_NE(run.error.find("before-count takes a whole number from 0 to 99"), std::string::npos) << run.error;
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);

    run = runProgram({"fax-settings", "--dry-run", "mode=file"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    EXPECT_NE(run.output.find("+FaxUsePipe=FALSE"), std::string::npos) << run.output;
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);

    // This is the command of the dry run above without --dry-run, so the two together show that
    // only the option kept the file unchanged.
    run = runProgram({"fax-settings", "mode=file"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    EXPECT_EQ(stored(kGroup, "FaxUsePipe"), "FALSE");

    // They ask nothing, so they take no answer.
    run = runProgram({"queue-settings", "--yes", "list-first=FALSE"});
    // An option the command does not take ends with Usage, while a value it refuses ends with
    // Failed.
    EXPECT_EQ(run.exitCode, ConsoleExit::Usage) << run.error;

    const std::pair<const char*, std::vector<const char*>> helps[] = {
        {"queue-settings",
         {"list-command=", "print-command=", "before=", "before-count=", "after=", "list-first=TRUE|FALSE"}},
        {"fax-settings", {"command=LINE", "mode=pipe|file"}},
        {"setup", {"MarginLeft=", "MarginTop=", "MarginRight=", "MarginBottom=", "Comment=TEXT", "Margins=driver"}},
    };
    for (const auto& [command, keys] : helps) {
        run = runProgram({command, "--help"});
        EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << command;
        // The keys are searched for anywhere in the help, so its layout may change but the
        // spelling of keys and choices may not.
        for (const char* key : keys) EXPECT_NE(run.output.find(key), std::string::npos) << key << " in\n" << run.output;
    }
    run = runProgram({"--help"});
    EXPECT_NE(run.output.find("queue-settings [KEY=VALUE...]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("fax-settings [KEY=VALUE...]"), std::string::npos) << run.output;
}

}  // namespace
