/*
 * Tests how a ConsoleDriver answers dialog boxes in place of a user, and how JsonString writes
 * text. Constructing the driver makes it the application's modal driver, so Execute() on a box
 * returns the answer its policy gives, and the driver records the message and prints it to the
 * given file. A temporary file stands in for the console so that the printed text can be read
 * back.
 */
#include "console/ConsoleDriver.hpp"
#include "console/Json.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct DriverCase {
    const char* what;
    AnswerPolicy policy;
    WinBits style;
    short expected;
    bool unanswered;
};

TEST(ConsoleDriver, AnswersEachBoxByThePolicyAndStopsAtAnUnansweredQuestion) {
    // In the yes/no and OK/Cancel rows the default button is the opposite of the expected answer,
    // so a driver that merely took the default would fail.
    const DriverCase cases[] = {
        {"Yes answers a yes/no question Yes", AnswerPolicy::Yes, WB_YES_NO | WB_DEF_NO, RET_YES, false},
        {"No answers a yes/no question No", AnswerPolicy::No, WB_YES_NO | WB_DEF_YES, RET_NO, false},
        {"Yes confirms an OK/Cancel box", AnswerPolicy::Yes, WB_OK_CANCEL | WB_DEF_CANCEL, RET_OK, false},
        {"No cancels an OK/Cancel box", AnswerPolicy::No, WB_OK_CANCEL | WB_DEF_OK, RET_CANCEL, false},
        {"without an answer a question gets No and is unanswered", AnswerPolicy::Stop, WB_YES_NO | WB_DEF_YES,
         RET_NO, true},
        {"a box with only OK is no question", AnswerPolicy::Stop, WB_OK | WB_DEF_OK, RET_OK, false},
        {"a retry box is never retried", AnswerPolicy::Yes, WB_RETRY_CANCEL | WB_DEF_RETRY, RET_CANCEL, false},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
        // Declared after err, so it is destroyed first and the file outlives it.
        ConsoleDriver driver(c.policy, err.get());
        QueryBox box(nullptr, c.style, String("Remove the printer \"Laser\"?"));
        EXPECT_EQ(box.Execute(), c.expected);
        EXPECT_EQ(driver.QuestionUnanswered(), c.unanswered);
        ASSERT_EQ(driver.Messages().size(), 1u);
        EXPECT_EQ(driver.Messages()[0].text, "Remove the printer \"Laser\"?");
        // The text shown on the console is the box's own.
        std::rewind(err.get());
        char line[256] = {};
        std::string printed;
        while (std::fgets(line, sizeof line, err.get())) printed += line;
        EXPECT_NE(printed.find("Remove the printer \"Laser\"?"), std::string::npos) << printed;
    }
}

TEST(ConsoleDriver, ErrorsAreRecordedAndTheDriverIsRemovedAfterwards) {
    // The inner block ends the driver's life, after which this earlier driver must be back in
    // place.
    ModalDriver* before = Application::GetModalDriver();
    {
        std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
        ConsoleDriver driver(AnswerPolicy::Stop, err.get());
        EXPECT_EQ(Application::GetModalDriver(), &driver);
        ErrorBox box(nullptr, WB_OK | WB_DEF_OK, String("The file cannot be written."));
        EXPECT_EQ(box.Execute(), RET_OK);
        EXPECT_TRUE(driver.ErrorShown());
        EXPECT_FALSE(driver.QuestionUnanswered());
    }
    EXPECT_EQ(Application::GetModalDriver(), before);
}

TEST(JsonString, EscapesAndAlwaysGivesUtf8) {
    // Bytes that don't form valid UTF-8 are converted one by one from Latin-1: 0xF6 becomes C3 B6.
    // Literals are split before "e" because a hex escape would swallow that letter as another
    // digit.
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"plain text", "Laser", "\"Laser\""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"control characters", std::string("a\nb\tc\x01", 6), "\"a\\nb\\tc\\u0001\""},
        {"UTF-8 kept", "Gr\xc3\xb6\xc3\x9f" "e", "\"Gr\xc3\xb6\xc3\x9f" "e\""},
        {"a Latin-1 byte becomes its character", "Gr\xf6\xdf" "e", "\"Gr\xc3\xb6\xc3\x9f" "e\""},
        {"a cut UTF-8 sequence is Latin-1", "x\xc3", "\"x\xc3\x83\""},
        {"an overlong form is not UTF-8", "\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.what;
}

}  // namespace
