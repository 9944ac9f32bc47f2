// The pure parts of queue discovery: piece splitting, queue names in listing
// lines, token and count settings, print commands. No command runs here.
#include "queues/FaxQueue.hpp"
#include "queues/ListingCommand.hpp"
#include "queues/QueueDiscovery.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// These table-driven tests pass literal text to static functions of the discovery and compare the
// returned strings, so they need no profile, fixture or scheduler. They follow the path of a
// listing: output is cut into pieces, a piece is searched for a name with the tokens and count of
// a procedure, and the name is put into a print command template. An empty optional is the answer
// for "no queue here" or "no command can be made". The tests share no state and can run in any
// order; the last one covers the fax queue's name and program path.
ListingProcedure configured(const char* fore, int count, const char* aft) {
    // The command and the print command stay as default-constructed, since nothing here runs the
    // procedure or prints with it.
    ListingProcedure p;
    p.foreToken = fore;
    p.foreTokenCount = count;
    p.aftToken = aft;
    return p;
}

struct NameCase {
    const char* what;
    ListingProcedure procedure;
    // A std::string, not a C string, so that the row with the NUL byte can give its length of 5
    // and keep the bytes after the NUL.
    std::string line;
    // No value means that the line must yield no queue at all.
    std::optional<std::string> name;
};

TEST(QueueNameTest, FindsTheNameBetweenTheTokens) {
    // The after token is looked for only behind the last fore token. In "a:b=q2:rest" with "="
    // counted once, the search goes on after the "=" at index 3, so the ":" at index 1 is passed
    // over and the one at index 6 ends the name "q2". A line with fewer fore tokens than the count
    // has no name: "a b: c" has two blanks, far short of INT_MAX.
    const NameCase cases[] = {
        {"System V line", QueueDiscovery::SystemV(), "device for laser1: /dev/bpp0\n", "laser1"},
        {"System V file device", QueueDiscovery::SystemV(),
         "device for ink_jet-2: ///tmp/out/ink.prn\n", "ink_jet-2"},
        {"System V line without its colon", QueueDiscovery::SystemV(), "device for laser1 /dev/x\n",
         std::nullopt},
        {"System V line with one blank too few", QueueDiscovery::SystemV(), "laser1: x\n",
         std::nullopt},
        {"translated System V line", QueueDiscovery::SystemV(),
         "matériel pour laser1 : ///tmp/out\n", std::nullopt},
        {"BSD queue line", QueueDiscovery::BsdFullPath(), "laser1:\n", "laser1"},
        {"BSD status line", QueueDiscovery::BsdSearchPath(), "\tqueuing is enabled\n",
         std::nullopt},
        {"BSD line, name not trimmed: rejected as a port name", QueueDiscovery::BsdFullPath(),
         " laser1:\n", std::nullopt},
        {"count 0 takes the name from the start", configured("x", 0, "|"), "abc|def\n", "abc"},
        {"negative count as 0", configured("x", -3, "|"), "abc|def\n", "abc"},
        {"an after token before the fore tokens does not count", configured("=", 1, ":"),
         "a:b=q2:rest\n", "q2"},
        {"no after token after the fore tokens", configured("=", 1, ":"), "q2:a=b\n",
         std::nullopt},
        {"multi-character tokens", configured("<<", 2, ">>"), "<<x<<name>>y\n", "name"},
        {"empty name between the tokens", configured(" ", 2, ": "), "device for : x\n",
         std::nullopt},
        {"empty fore token moves nothing", configured("", 3, ":"), "lp0: ready\n", "lp0"},
        {"empty fore token, largest count", configured("", INT_MAX, ":"), "lp0: ready\n", "lp0"},
        {"large count of a real token", configured(" ", INT_MAX, ":"), "a b: c\n", std::nullopt},
        {"empty after token takes the rest of the line", configured(" ", 1, ""), "queue lp0\n",
         "lp0"},
        {"empty after token, CR LF line end", configured("", 0, ""), "lp0\r\n", "lp0"},
        {"empty after token, last piece without newline", configured("", 0, ""), "lp0", "lp0"},
        {"empty after token on an empty line", configured("", 0, ""), "\n", std::nullopt},
        {"name with '=' cannot be a port name", configured("", 0, ":"), "a=b:\n", std::nullopt},
        {"name starting with '#' cannot be a port name", configured("", 0, ":"), "#x:\n",
         std::nullopt},
        {"inner blanks stay", configured("", 0, ":"), "my queue:\n", "my queue"},
        {"control characters are no part of a name", configured("", 0, ":"),
         std::string("a\tb:\n"), std::nullopt},
        {"nor is a NUL byte", configured("", 0, ":"), std::string("a\0b:\n", 5), std::nullopt},
    };
    for (const NameCase& c : cases) {
        std::optional<String> got = QueueDiscovery::FindQueueName(String(c.line), c.procedure);
        if (c.name) {
            // Must stop the test here: the next line dereferences the optional, which is undefined
            // when it is empty. Rows after a missing name are therefore not checked in that run.
            ASSERT_TRUE(got.has_value()) << c.what;
            EXPECT_EQ(got->str(), *c.name) << c.what;
        } else {
            EXPECT_FALSE(got.has_value()) << c.what << ": got '" << (got ? got->str() : "") << "'";
        }
    }
}

// Just the first (PRINTER) is replaced, and a template without one comes back unchanged. A single
// quote in a name closes the quoted word, is added with a backslash and opens the word again, so
// it's becomes 'it'\''s'.
TEST(QueueNameTest, PrintCommandQuotesOnlyNamesAShellWouldReadOtherwise) {
    struct Case {
        const char* templ;
        const char* name;
        // No value means that the name is refused for this template, which differs from a template
        // returned as it was.
        std::optional<std::string> command;
    } cases[] = {
        {"lp -d (PRINTER)", "laser1", "lp -d laser1"},
        {"lp -d (PRINTER)", "a_b-c.d@host+x,y:z/w", "lp -d a_b-c.d@host+x,y:z/w"},
        {"lp -d (PRINTER)", "a;rm -rf x", "lp -d 'a;rm -rf x'"},
        {"lp -d (PRINTER)", "$(id)", "lp -d '$(id)'"},
        {"lp -d (PRINTER)", "it's", "lp -d 'it'\\''s'"},
        {"lpr -P (PRINTER) -h (PRINTER)", "q1", "lpr -P q1 -h (PRINTER)"},
        {"cat > /dev/null", "q1", "cat > /dev/null"},
        // Within the template's own quotes or after a backslash only a
        // plain name can stand: quoting it there would not hold.
        {"lp -d \"(PRINTER)\"", "q1", "lp -d \"q1\""},
        {"lp -d 'x(PRINTER)'", "q1", "lp -d 'xq1'"},
        {"lp -d \\(PRINTER)", "q1", "lp -d \\q1"},
        {"lp -d \"(PRINTER)\"", "$(id)", std::nullopt},
        {"sh -c 'lp -d (PRINTER)'", "a;b", std::nullopt},
        {"lp -d \\(PRINTER)", "a;b", std::nullopt},
        // Quotes and backslashes that are over before the name.
        {"lp -d \"it's\" (PRINTER)", "a b", "lp -d \"it's\" 'a b'"},
        {"lp -d '\"' (PRINTER)", "a b", "lp -d '\"' 'a b'"},
        {"lp -d \"a\\\"\" (PRINTER)", "a b", "lp -d \"a\\\"\" 'a b'"},
        {"lp -d \\\\(PRINTER)", "a;b", "lp -d \\\\'a;b'"},
    };
    for (const Case& c : cases) {
        std::optional<String> got = QueueDiscovery::MakePrintCommand(c.templ, c.name);
        if (c.command) {
            ASSERT_TRUE(got.has_value()) << c.templ << " / " << c.name;
            EXPECT_EQ(got->str(), *c.command) << c.templ << " / " << c.name;
        } else {
            // Reading got without a check is fine in the message: gtest evaluates it only when the
            // expectation fails, and then got holds a value.
            EXPECT_FALSE(got.has_value()) << c.templ << " / " << c.name << ": " << got->str();
        }
    }
}

// Brackets come off only as pairs around the whole text, up to two pairs in these cases, and
// blanks inside are kept. "<>" is how a setting states an empty token; "a<b>c" stays because its
// brackets are not at the ends.
TEST(QueueSettingsTest, TokensAreUnwrappedAndCountsParsed) {
    EXPECT_EQ(QueueDiscovery::UnwrapToken("<<: >>").str(), ": ");
    EXPECT_EQ(QueueDiscovery::UnwrapToken("<: >").str(), ": ");
    EXPECT_EQ(QueueDiscovery::UnwrapToken(": ").str(), ": ");
    EXPECT_EQ(QueueDiscovery::UnwrapToken("<>").str(), "");
    EXPECT_EQ(QueueDiscovery::UnwrapToken("a<b>c").str(), "a<b>c");

    // Text that is not wholly a number, or does not fit an int, gives the default of 2: "3x" is
    // not read as 3. Blanks around the number and a sign are accepted, and -1 is passed on as it
    // is, since the name search treats a negative count as 0.
    struct Case {
        const char* text;
        int count;
    } counts[] = {{"0", 0}, {"3", 3}, {" 4 ", 4}, {"+5", 5}, {"-1", -1},
                  {"", 2}, {"abc", 2}, {"3x", 2}, {"99999999999", 2}};
    for (const Case& c : counts)
        EXPECT_EQ(QueueDiscovery::ParseTokenCount(c.text), c.count) << "'" << c.text << "'";
}

TEST(ListingPiecesTest, PiecesAreLinesOfAtMost1023Bytes) {
    // 2500 bytes make two full pieces of 1023 and a rest of 454, which takes the newline along as
    // its 455th byte.
    const std::string longLine(2500, 'x');
    std::vector<String> pieces = ListingCommand::SplitPieces("a\n\nb:\n" + longLine + "\nend");
    // Checked before the pieces are indexed, as a shorter vector would be read past its end.
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces[0].str(), "a\n");
    EXPECT_EQ(pieces[1].str(), "\n");
    EXPECT_EQ(pieces[2].str(), "b:\n");
    EXPECT_EQ(pieces[3].str(), std::string(1023, 'x'));
    EXPECT_EQ(pieces[4].str(), std::string(1023, 'x'));
    EXPECT_EQ(pieces[5].str(), std::string(454, 'x') + "\n");
    // Output that ends without a newline still gives its last piece.
    EXPECT_EQ(pieces[6].str(), "end");

    // A line of exactly 1023 bytes plus its newline leaves the newline as a
    // piece of its own, as a 1024-byte line buffer does.
    pieces = ListingCommand::SplitPieces(std::string(1023, 'y') + "\n");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].str(), "\n");
    // Empty output gives no piece, not one empty piece.
    EXPECT_TRUE(ListingCommand::SplitPieces("").empty());
}

}  // namespace

namespace {

// A fax queue is known by the start of its name, in either case: "fax_queue2" counts, while
// "fax_queu" is one letter short and "xfax_queue" has the text in the wrong place.
TEST(FaxQueueTest, NamesAndProgramPath) {
    struct Case {
        const char* name;
        bool fax;
    } cases[] = {{"fax_queue", true}, {"FAX_QUEUE", true}, {"fax_queue2", true},
                 {"Fax_Queue=(FAX)", true}, {"fax_queu", false}, {"xfax_queue", false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(FaxQueue::IsFaxQueueName(c.name), c.fax) << c.name;

    EXPECT_EQ(FaxQueue::ProgramPath("/opt/suite/program/kestrel-admin").str(),
              "/opt/suite/program/quillon.bin");
    // The "." and the "bin/.." are resolved before the last component is exchanged, so the result
    // is the plain directory of the program.
    EXPECT_EQ(FaxQueue::ProgramPath("/opt/suite/./bin/../program/admin").str(),
              "/opt/suite/program/quillon.bin");
    // A relative program name is made absolute against the working directory.
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(FaxQueue::ProgramPath("bin/kestrel-admin").str(), cwd + "/bin/quillon.bin");
}

}  // namespace
