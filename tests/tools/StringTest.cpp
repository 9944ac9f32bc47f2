/*
 * Compares String, TrimBlanks and ShellQuote with literal results. Each test builds its own
 * strings, so none depends on another. The weight lies on the edges: missing tokens, empty input,
 * replacements that contain their own search text, and numbers beyond the range of an int.
 */
#include "platform/tools/String.hpp"

#include <gtest/gtest.h>

TEST(String, TokensCountFromZeroAndMissingOnesReadEmpty) {
    String v("LASER1 PostScript,lp0");
    EXPECT_EQ(v.GetToken(0, ','), "LASER1 PostScript");
    EXPECT_EQ(v.GetToken(1, ','), "lp0");
    EXPECT_EQ(v.GetToken(2, ','), "");
    EXPECT_EQ(v.GetToken(0, ' '), "LASER1");
    // An empty token inside the text and one past the end both read as empty; GetTokenCount tells
    // them apart.
    EXPECT_EQ(String("a,,b").GetToken(1, ','), "");
    EXPECT_EQ(String("a,,b").GetToken(2, ','), "b");
    EXPECT_EQ(String("").GetTokenCount(','), 0u);
    EXPECT_EQ(String("a,,b").GetTokenCount(','), 3u);
}

TEST(String, SearchAndReplaceTouchesOnlyTheFirstOccurrence) {
    String t("lp -d (PRINTER) (PRINTER)");
    EXPECT_EQ(t.SearchAndReplace("(PRINTER)", "laser1"), 6u);
    EXPECT_EQ(t, "lp -d laser1 (PRINTER)");
    EXPECT_EQ(t.SearchAndReplace("(none)", "x"), String::NotFound);
    // Inserted text is not searched again: each (P) turns into two, so two replacements give four,
    // where a rescan would never end.
    String all("(P)(P)");
    EXPECT_EQ(all.SearchAndReplaceAll("(P)", "(P)(P)"), 2u);
    EXPECT_EQ(all, "(P)(P)(P)(P)");
}

TEST(String, ComparesOverAPrefixWithAndWithoutCase) {
    EXPECT_EQ(String("TRUEX").ICompare("true", 4), 0);
    // The length caps the comparison but does not excuse a shorter string: T is not TRUE.
    EXPECT_NE(String("T").ICompare("TRUE", 4), 0);
    EXPECT_EQ(String("fax_queue2").ICompare("FAX_QUEUE", 9), 0);
    EXPECT_LT(String("abc").Compare("abd"), 0);
    EXPECT_TRUE(String("StartFontMetrics 2.0").StartsWith("StartFontMetrics"));
    EXPECT_FALSE(String("startfontmetrics 2.0").StartsWith("StartFontMetrics"));
    EXPECT_TRUE(String("ENDcharmetrics").StartsWithIgnoreCase("endcharmetrics"));
    EXPECT_TRUE(String("Weight").EqualsIgnoreCase("WEIGHT"));
    EXPECT_FALSE(String("Weight2").EqualsIgnoreCase("WEIGHT"));
}

TEST(String, NumbersReadLikeAtoi) {
    EXPECT_EQ(String("  -12.5").ToInt32(), -12);
    EXPECT_EQ(String("abc").ToInt32(), 0);
    EXPECT_EQ(String("49").ToInt32(), 49);
    // Beyond the range of an int: the nearest limit, never a wrapped value.
    EXPECT_EQ(String("4294967296").ToInt32(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(String("-99999999999999999999").ToInt32(), -2147483647 - 1);
    EXPECT_EQ(String::CreateFromInt(-7), "-7");
}

TEST(String, WhitespaceBecomesSingleBlanks) {
    // With true, leading blanks are dropped as well; a trailing run still leaves one blank.
    EXPECT_EQ(String(" \tC 65 ;\t WX  600 ;  ").WhitespaceToSpace(true), "C 65 ; WX 600 ; ");
    EXPECT_EQ(String("\t a").WhitespaceToSpace(false), " a");
}

TEST(String, TrimBlanksTakesBlanksAndTabsFromBothEndsOnly) {
    struct Case {
        const char* what;
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"both ends, mixed", " \t lp0 \t", "lp0"},
        {"inner blanks stay", "  a \t b  ", "a \t b"},
        {"only blanks", " \t \t", ""},
        {"empty", "", ""},
        {"nothing to take", "x", "x"},
        {"line ends are no blanks", "\r a\n", "\r a\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.what;
}

TEST(String, FormatReplacesEachPlaceholderOnceInOrder) {
    // The %s brought in by the first argument is not filled; b goes to the second placeholder of
    // the original text.
    EXPECT_EQ(String("%s and %s").Format({"a%s", "b"}), "a%s and b");
    EXPECT_EQ(String("no placeholder").Format({"x"}), "no placeholder");
    EXPECT_EQ(String("%s %s").Format({"only"}), "only %s");
}

TEST(String, ShellQuoteKeepsSafeWordsAndQuotesTheRest) {
    EXPECT_EQ(ShellQuote("laser1"), "laser1");
    EXPECT_EQ(ShellQuote("a.b@c:d/e,f+g-h_i"), "a.b@c:d/e,f+g-h_i");
    EXPECT_EQ(ShellQuote("1; x"), "'1; x'");
    // No single quote can stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened.
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote(""), "''");
}
