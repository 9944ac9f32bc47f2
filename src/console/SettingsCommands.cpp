/*
 * Shows or changes the settings of two dialogs by working on the dialogs themselves, so that their
 * own limits and storing apply. Each command has a table of keys that says how a field is read and
 * typed, and the template runSettings does the rest. It checks the form and key of the pairs
 * before a dialog is made. Then it either reads the fields of a dialog that is not run, or runs
 * one with a handler that types the pairs and presses OK, or Cancel at the first refusal.
 */
#include "console/SettingsCommands.hpp"

#include "console/CommandTable.hpp"
#include "console/DryRun.hpp"
#include "console/Json.hpp"
#include "console/SettingFields.hpp"
#include "fax/FaxConfDialog.hpp"
#include "fax/FaxSettings.hpp"
#include "queues/AdvancedDialog.hpp"
#include "queues/QueueDiscovery.hpp"

#include <string>
#include <vector>

const char* const QueueSettingsCommandHelp =
    "Without KEY=VALUE: prints the queue command settings as their dialog shows\n"
    "them. With KEY=VALUE pairs: types each value into the dialog's field, in\n"
    "the order given, and stores the settings in the group [OrvoPrinter] of the\n"
    "printer-defaults file as the dialog's OK does. A value the field would not\n"
    "keep as given is refused and nothing is written. The keys:\n"
    "  list-command=COMMAND     the command that lists the system's print queues\n"
    "  print-command=TEMPLATE   the print command a discovered queue's port gets;\n"
    "                           (PRINTER) stands for the queue name\n"
    "  before=TEXT              the text before the queue name in a line of the\n"
    "                           listing, stored between < and > (given with or\n"
    "                           without them); it cannot start with < or end\n"
    "                           with >\n"
    "  before-count=N           how often that text comes before the name, 0 to 99\n"
    "                           (0: the name starts the line)\n"
    "  after=TEXT               the text after the queue name, as before=\n"
    "  list-first=TRUE|FALSE    run this listing command before the built-in ones";

const char* const FaxSettingsCommandHelp =
    "Without KEY=VALUE: prints the fax settings as their dialog shows them.\n"
    "With KEY=VALUE pairs: sets each in the fax settings dialog and stores the\n"
    "settings in the group [OrvoPrinter] of the printer-defaults file as the\n"
    "dialog's OK does. The keys:\n"
    "  command=LINE             the fax command line; (PHONE) stands for the phone\n"
    "                           number, (TMP) for the job file\n"
    "  mode=pipe|file           the job goes to the command on its standard input\n"
    "                           (pipe) or as the file (TMP) names (file)";

namespace {

// One field of a settings dialog under the command's key: a one-line text
// field with its label (typed as it is unless type is given), or a field of
// another kind shown and typed by its own functions.
template <class D>
struct DialogKey {
    // showKey calls show whenever edit is null, and typeKey falls back on edit whenever type is
    // null, so a key without edit needs both functions. A key with edit needs a label too.
    const char* name;
    Edit& (D::*edit)() = nullptr;
    const FixedText& (D::*label)() const = nullptr;
    void (*show)(D& d, ShownSetting& s) = nullptr;
    bool (*type)(D& d, const std::string& key, const std::string& text, std::string& why) = nullptr;
};

template <class D>
using DialogKeys = std::vector<DialogKey<D>>;

template <class D>
const DialogKey<D>* findKey(const DialogKeys<D>& keys, const std::string& name) {
    for (const DialogKey<D>& k : keys)
        if (name == k.name) return &k;
    return nullptr;
}

// A listing's token, given with or without the "<" and ">" it is stored
// between. The dialog's OK takes every "<" off its start and every ">" off
// its end before it wraps it, so a token that starts with "<" or ends with
// ">" would be stored cut; it is refused instead.
template <Edit& (AdvancedDialog::*field)()>
bool typeToken(AdvancedDialog& d, const std::string& key, const std::string& text, std::string& why) {
    // The length is tested first because front and back need a text that is not empty. "<on>"
    // gives the token "on"; "<on" has no closing mark, is taken whole and is then refused because
    // it starts with "<".
    const bool wrapped = text.size() >= 2 && text.front() == '<' && text.back() == '>';
    const std::string token = wrapped ? text.substr(1, text.size() - 2) : text;
    // Unwrapping must leave the token as it is: "<<a>" gives the token "<a", which unwraps to "a"
    // and is refused, while "a<b" passes.
    if (QueueDiscovery::UnwrapToken(String(token)).str() != token) {
        why = key + " cannot be \"" + text + "\": the text between < and > cannot start with < or end with >";
        return false;
    }
    // The field gets the text as given, with its marks if it had them; wrapping is left to the
    // dialog's OK.
    return TypeText((d.*field)(), key, text, why);
}

const DialogKeys<AdvancedDialog>& queueKeys() {
    using D = AdvancedDialog;
    // Built at the first call and kept until the program ends, so pointers from findKey stay
    // valid. The order here is that of the printed settings and of the keys named in messages.
    static const DialogKeys<D> keys = {
        {.name = "list-command", .edit = &D::getQueueCommandEdit, .label = &D::getQueueCommandText},
        {.name = "print-command", .edit = &D::getPrintCommandEdit, .label = &D::getPrintCommandText},
        {.name = "before",
         .edit = &D::getForeTokenEdit,
         .label = &D::getForeTokenText,
         .type = typeToken<&D::getForeTokenEdit>},
        {.name = "before-count",
         .show = [](D& d, ShownSetting& s) {
             ShowNumber(d.getForeCountField(), s);
             s.label = ControlLabel(d.getForeCountText());
         },
         .type = [](D& d, const std::string& key, const std::string& text, std::string& why) {
             return TypeNumber(d.getForeCountField(), key, text, why);
         }},
        {.name = "after",
         .edit = &D::getAftTokenEdit,
         .label = &D::getAftTokenText,
         .type = typeToken<&D::getAftTokenEdit>},
        {.name = "list-first",
         .show = [](D& d, ShownSetting& s) {
             ShowFlag(d.getOverrideBox().IsChecked(), s);
             s.label = ControlLabel(d.getOverrideBox());
         },
         .type = [](D& d, const std::string& key, const std::string& text, std::string& why) {
             return TypeFlag(d.getOverrideBox(), key, text, why);
         }},
    };
    return keys;
}

const DialogKeys<FaxConfDialog>& faxKeys() {
    using D = FaxConfDialog;
    static const DialogKeys<D> keys = {
        {.name = "command", .edit = &D::getCommandEdit, .label = &D::getCommandText},
        {.name = "mode",
         .show = [](D& d, ShownSetting& s) {
             // The two buttons are read as one choice: whenever pipe is not checked the mode shows
             // as file, and the label comes from the matching button.
             const bool pipe = d.getPipeButton().IsChecked();
             s.value = pipe ? "pipe" : "file";
             s.label = ControlLabel(pipe ? d.getPipeButton() : d.getFileButton());
             s.offered = {"pipe", "file"};
         },
         .type = [](D& d, const std::string& key, const std::string& text, std::string& why) {
             if (text != "pipe" && text != "file") {
                 why = key + " is pipe or file, not \"" + text + "\"";
                 return false;
             }
             (text == "pipe" ? d.getPipeButton() : d.getFileButton()).Click();
             return true;
         }},
    };
    return keys;
}

template <class D>
void showKey(D& d, const DialogKey<D>& k, ShownSetting& s) {
    // A key without edit fills in the whole setting itself, label included. For a text field,
    // freeText keeps the output from listing an empty set of choices.
    if (!k.edit) return k.show(d, s);
    s.value = (d.*k.edit)().GetText().str();
    s.label = ControlLabel((d.*k.label)());
    s.freeText = true;
}

template <class D>
bool typeKey(D& d, const DialogKey<D>& k, const std::string& text, std::string& why) {
    // type is preferred even when edit is set: before and after have both, and their check of the
    // marks must not be bypassed.
    return k.type ? k.type(d, k.name, text, why) : TypeText((d.*k.edit)(), k.name, text, why);
}

template <class D>
std::string keyNames(const DialogKeys<D>& keys) {
    std::vector<std::string> names;
    for (const DialogKey<D>& k : keys) names.push_back(k.name);
    return JoinSettingWords(names);
}

// Shows the dialog's settings, or types the pairs into it and presses OK
// (Cancel at the first value refused); what names the settings in the
// output ("queue settings").
template <class D>
int runSettings(CommandRun& run, const DialogKeys<D>& keys, const char* what, const char* group) {
    // The pairs are checked for form and key before a dialog opens, so a mistake in the last one
    // is found before the first is typed. The handler below relies on this when it uses the result
    // of findKey without a null test.
    for (const std::string& pair : run.words) {
        const std::size_t equals = pair.find('=');
        // An empty key, as in "=x", is refused here, but an empty value, as in "after=", goes on
        // to the field.
        if (equals == std::string::npos || equals == 0)
            return run.Fail("\"" + pair + "\" is no KEY=VALUE; see kestrel-admin " + run.command.name + " --help");
        if (!findKey(keys, pair.substr(0, equals)))
            return run.Fail(std::string("the ") + what + " have no key \"" + pair.substr(0, equals) +
                            "\"; the keys are: " + keyNames(keys));
    }

    if (run.words.empty()) {
        D dialog(nullptr);
        std::vector<ShownSetting> all;
        for (const DialogKey<D>& k : keys) {
            ShownSetting s;
            s.key = k.name;
            showKey(dialog, k, s);
            all.push_back(std::move(s));
        }
        if (run.json) {
            std::fprintf(run.out, "{\"group\":%s,\"settings\":%s}\n", JsonString(group).c_str(),
                         ShownSettingsJson(all).c_str());
        } else {
            std::fprintf(run.out, "%s in [%s]\n", what, group);
            PrintShownSettings(run.out, all);
        }
        return ConsoleExit::Ok;
    }

    bool refused = false;
    // The handler has to be in place before Execute runs the dialog. It refers to locals of this
    // function and reports a refusal through the flag, as it returns nothing itself.
    run.driver.OnDialog<D>([&](D& d) {
        for (const std::string& pair : run.words) {
            // The split is at the first "=", so a value may hold more of them: "command=fax -o
            // a=b" types "fax -o a=b".
            const std::size_t equals = pair.find('=');
            std::string why;
            if (!typeKey(d, *findKey(keys, pair.substr(0, equals)), pair.substr(equals + 1), why)) {
                run.Fail(why);
                refused = true;
                d.getCancelButton().Click();
                return;
            }
        }
        d.getOKButton().Click();
    });
    D dialog(nullptr);
    dialog.Execute();
    // An error box or an unexpected dialog counts as failure too, even when the pairs were all
    // taken and OK was pressed.
    if (refused || run.driver.ErrorShown() || run.driver.UnexpectedDialog())
        return FinishProfileCommand(run, ConsoleExit::Failed);
    return FinishProfileCommand(run, ConsoleExit::Ok);
}

}  // namespace

int RunQueueSettingsCommand(CommandRun& run) {
    return runSettings(run, queueKeys(), "queue settings", QueueDiscovery::SettingsGroup);
}

int RunFaxSettingsCommand(CommandRun& run) {
    return runSettings(run, faxKeys(), "fax settings", FaxSettings::Group);
}
