// The queue command settings dialog, driven through the scripted user.
#include "queues/DialogFixture.hpp"

#include "queues/AdvancedDialog.hpp"
#include "queues/PortDialog.hpp"

#include <map>

namespace {

// Looks up the dialog's controls once, by resource id, so the tests can type and click through
// plain names. The references point into the dialog, so an instance must not outlive it.
struct AdvancedControls {
    explicit AdvancedControls(AdvancedDialog& d)
        : printCommand(*FindControl<Edit>(d, 3)),
          queueCommand(*FindControl<Edit>(d, 5)),
          foreToken(*FindControl<Edit>(d, 7)),
          foreCount(*FindControl<NumericField>(d, 9)),
          aftToken(*FindControl<Edit>(d, 11)),
          override(*FindControl<CheckBox>(d, 14)),
          ok(*FindControl<PushButton>(d, 2)),
          cancel(*FindControl<PushButton>(d, 1)) {}
    Edit& printCommand;
    Edit& queueCommand;
    Edit& foreToken;
    NumericField& foreCount;
    Edit& aftToken;
    CheckBox& override;
    PushButton& ok;
    PushButton& cancel;
};

using Settings = std::map<std::string, std::string>;

class AdvancedDialogTest : public QueueDialogTest {
protected:
    void SetUp() override {
        QueueDialogTest::SetUp();
        // Replaces the fixture's profile with one that has no OrvoPrinter group. The dialog then
        // starts from its built-in defaults, and anything found in that group later was stored by
        // the test.
        writeProfile("[devices]\nLaser=KESTREL_LASER PostScript,lp0\n[ports]\nlp0=lp -d lp0\n");
        XpDefaults::release();
    }
    // Registers act as the user before Execute starts the modal loop, which runs it. Act has to
    // end by clicking ok or cancel, or the dialog would stay open.
    template <class F>
    short run(F act) {
        AdvancedDialog dialog(nullptr);
        user.onDialog<AdvancedDialog>([&](AdvancedDialog& d) {
            AdvancedControls c(d);
            act(c);
        });
        return dialog.Execute();
    }
    // Splits each "key=value" line at its first "=", so a value may itself contain "=". A group
    // without keys gives an empty map, which the cancel test relies on.
    static Settings settings() {
        Settings out;
        for (const std::string& line : lines("OrvoPrinter")) {
            std::size_t eq = line.find('=');
            out[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return out;
    }
};

TEST_F(AdvancedDialogTest, ShowsTheDefaultsAndOkStoresThem) {
    short result = run([](AdvancedControls& c) {
        EXPECT_EQ(c.printCommand.GetText().str(), "lp -d (PRINTER)");
        EXPECT_EQ(c.queueCommand.GetText().str(), "lpstat -v");
        EXPECT_EQ(c.foreToken.GetText().str(), "< >");
        EXPECT_EQ(c.foreCount.GetValue(), 2);
        EXPECT_EQ(c.aftToken.GetText().str(), "<: >");
        EXPECT_FALSE(c.override.IsChecked());
        c.ok.Click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(settings(), (Settings{{"PrintCommand", "lp -d (PRINTER)"},
                                    {"PrinterQueueCommand", "lpstat -v"},
                                    {"PrinterQueueForeToken", "< >"},
                                    {"PrinterQueueForeTokenCount", "2"},
                                    {"PrinterQueueAftToken", "<: >"},
                                    {"OverrideNormalProcedure", "FALSE"}}));
}

TEST_F(AdvancedDialogTest, OkWrapsTheTokensOnce) {
    struct Case {
        const char* typed;
        // What is typed may carry no brackets, one pair or several; one pair is stored. So "-"
        // becomes "<->", "<<: >>" shrinks to "<: >", and empty text still gives "<>".
        const char* stored;
    } cases[] = {{" ", "< >"}, {"<<: >>", "<: >"}, {"", "<>"}, {"-", "<->"}};
    for (const Case& k : cases) {
        run([&](AdvancedControls& c) {
            c.foreToken.UserSetText(k.typed);
            c.aftToken.UserSetText(k.typed);
            c.ok.Click();
        });
        EXPECT_EQ(settings()["PrinterQueueForeToken"], k.stored) << "'" << k.typed << "'";
        EXPECT_EQ(settings()["PrinterQueueAftToken"], k.stored) << "'" << k.typed << "'";
    }
}

TEST_F(AdvancedDialogTest, CancelStoresNothing) {
    run([](AdvancedControls& c) {
        c.queueCommand.UserSetText("my-lister");
        c.override.Click();
        c.cancel.Click();
    });
    EXPECT_TRUE(settings().empty());
}

// What the dialog stores is what the next discovery runs.
TEST_F(AdvancedDialogTest, StoredSettingsDriveTheNextDiscovery) {
    run([](AdvancedControls& c) {
        // The shell's printf prints three lines: "x;q_a;", "2;q_b;rest" and "none". Skipping one
        // ";" and reading up to the next gives q_a and q_b; the last line has no ";" and yields no
        // port.
        c.queueCommand.UserSetText("printf 'x;q_a;\\n2;q_b;rest\\nnone\\n'");
        c.foreToken.UserSetText(";");
        c.foreCount.UserSetText("1");
        c.aftToken.UserSetText("<;>");
        c.printCommand.UserSetText("lpr -P (PRINTER) -o raw");
        // The box starts unchecked, so one click turns the override on.
        c.override.Click();
        EXPECT_TRUE(c.override.IsChecked());
        c.ok.Click();
    });
    EXPECT_EQ(settings()["OverrideNormalProcedure"], "TRUE");
    EXPECT_EQ(settings()["PrinterQueueForeTokenCount"], "1");

    PortDialog::QuerySystemQueues();
    // The existing port stays first and the discovered ones follow, each with its queue name put
    // in place of (PRINTER) in the stored print command.
    EXPECT_EQ(lines("ports"), (std::vector<std::string>{"lp0=lp -d lp0", "q_a=lpr -P q_a -o raw",
                                                        "q_b=lpr -P q_b -o raw"}));
}

}  // namespace
