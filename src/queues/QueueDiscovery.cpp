#include "queues/QueueDiscovery.hpp"

#include <charconv>
#include <climits>
#include <string_view>
#include <utility>

namespace {

constexpr const char* PrinterPlaceholder = "(PRINTER)";
constexpr int DefaultTokenCount = 2;

ListingProcedure builtIn(const char* command, const char* fore, int count, const char* aft,
                         const char* printCommand) {
    ListingProcedure p;
    p.command = command;
    p.foreToken = fore;
    p.foreTokenCount = count;
    p.aftToken = aft;
    p.printCommand = printCommand;
    p.plainLocale = true;
    return p;
}

// True when a shell reads the character at pos of a command line outside
// any quotes and not escaped by a backslash.
bool isPlainAt(std::string_view text, std::size_t pos) {
    bool single = false, dbl = false;
    for (std::size_t i = 0; i < pos; ++i) {
        char c = text[i];
        if (single) {
            if (c == '\'') single = false;
        } else if (c == '\\') {
            if (i + 1 == pos) return false;
            ++i;
        } else if (dbl) {
            if (c == '"') dbl = false;
        } else if (c == '\'') {
            single = true;
        } else if (c == '"') {
            dbl = true;
        }
    }
    return !single && !dbl;
}

// The line without its line end ("\n", and a "\r" before it).
std::size_t contentEnd(const String& line) {
    std::size_t end = line.Len();
    if (end > 0 && line.GetChar(end - 1) == '\n') --end;
    if (end > 0 && line.GetChar(end - 1) == '\r') --end;
    return end;
}

}  // namespace

QueueDiscovery::QueueDiscovery(Config& profile)
    : QueueDiscovery(profile, [](const ListingProcedure& p) {
          return ListingCommand::Run(p.command, p.plainLocale);
      }) {}

QueueDiscovery::QueueDiscovery(Config& profile, Runner runner)
    : m_profile(profile), m_runner(std::move(runner)) {}

ListingProcedure QueueDiscovery::SystemV() {
    return builtIn("lpstat -v", " ", 2, ": ", "lp -d (PRINTER)");
}

ListingProcedure QueueDiscovery::BsdFullPath() {
    return builtIn("/usr/sbin/lpc status", "", 0, ":", "lpr -P (PRINTER)");
}

ListingProcedure QueueDiscovery::BsdSearchPath() {
    return builtIn("lpc status", "", 0, ":", "lpr -P (PRINTER)");
}

bool QueueDiscovery::IsOverrideSet(Config& profile) {
    profile.SetGroup(SettingsGroup);
    return profile.ReadKey("OverrideNormalProcedure", "FALSE").StartsWithIgnoreCase("TRUE");
}

ListingProcedure QueueDiscovery::Configured(Config& profile) {
    profile.SetGroup(SettingsGroup);
    ListingProcedure p;
    p.command = profile.ReadKey("PrinterQueueCommand", "lpstat -v");
    p.foreToken = UnwrapToken(profile.ReadKey("PrinterQueueForeToken", " "));
    p.foreTokenCount = ParseTokenCount(profile.ReadKey("PrinterQueueForeTokenCount", "2"));
    p.aftToken = UnwrapToken(profile.ReadKey("PrinterQueueAftToken", ": "));
    p.printCommand = profile.ReadKey("PrintCommand", "lp -d (PRINTER)");
    // The administrator's own command and tokens: the user's environment.
    p.plainLocale = false;
    return p;
}

String QueueDiscovery::UnwrapToken(const String& stored) {
    String token(stored);
    token.EraseLeadingChars('<');
    token.EraseTrailingChars('>');
    return token;
}

int QueueDiscovery::ParseTokenCount(const String& text) {
    String t(text);
    t.EraseLeadingAndTrailingChars(' ');
    std::string_view v = t.view();
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return DefaultTokenCount;
    return value;
}

std::vector<ListingProcedure> QueueDiscovery::ProcedureOrder() const {
    if (IsOverrideSet(m_profile))
        return {Configured(m_profile), BsdFullPath(), BsdSearchPath(), Configured(m_profile)};
    return {SystemV(), BsdFullPath(), BsdSearchPath(), Configured(m_profile)};
}

std::optional<String> QueueDiscovery::FindQueueName(const String& line,
                                                    const ListingProcedure& procedure) {
    std::size_t pos = 0;
    // An empty fore token is found where the search starts, so it moves
    // nothing: the name then starts at the beginning of the line, and the
    // search is not repeated (the count may be as large as an int).
    const int count = procedure.foreToken.IsEmpty() ? 0 : procedure.foreTokenCount;
    for (int i = 0; i < count; ++i) {
        std::size_t found = line.Search(procedure.foreToken, pos);
        if (found == String::NotFound) return std::nullopt;
        pos = found + procedure.foreToken.Len();
    }
    std::size_t end;
    if (procedure.aftToken.IsEmpty()) {
        // An empty after token ends the name with the line, so a command
        // that prints one bare queue name per line can be configured.
        end = contentEnd(line);
        if (end < pos) return std::nullopt;
    } else {
        end = line.Search(procedure.aftToken, pos);
        if (end == String::NotFound) return std::nullopt;
    }
    String name = line.Copy(pos, end - pos);
    // Control characters (a NUL, a tab, an escape from a status line) never
    // belong to a queue name and would not survive the profile file.
    if (!Config::IsValidKey(name) || name.HasControlChar()) return std::nullopt;
    return name;
}

std::optional<String> QueueDiscovery::MakePrintCommand(const String& printCommand,
                                                       const String& queueName) {
    std::size_t at = printCommand.Search(PrinterPlaceholder);
    if (at == String::NotFound) return printCommand;
    String word = ShellQuote(queueName);
    if (word != queueName && !isPlainAt(printCommand.view(), at)) return std::nullopt;
    String command(printCommand);
    command.SearchAndReplace(PrinterPlaceholder, word, at);
    return command;
}

void QueueDiscovery::Run() {
    ListingProcedure used;
    m_attempts.clear();
    for (const ListingProcedure& procedure : ProcedureOrder()) {
        used = procedure;
        m_attempts.push_back({procedure.command, m_runner(procedure)});
        if (m_attempts.back().outcome.succeeded) break;
    }

    m_profile.SetGroup(PortsGroup);
    for (const String& line : m_attempts.back().outcome.lines) {
        std::optional<String> name = FindQueueName(line, used);
        if (!name) continue;
        if (!m_profile.ReadKey(*name).IsEmpty()) continue;
        std::optional<String> command = MakePrintCommand(used.printCommand, *name);
        if (command) m_profile.WriteKey(*name, *command);
    }
}
