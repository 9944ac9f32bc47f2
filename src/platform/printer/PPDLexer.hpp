#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The statement level of Adobe's PPD format, shared by the printer name scan
// and the full parser. A statement is
//   *MainKeyword[ OptionKeyword[/Translation]]: Value
// where a quoted value ("...") may run over many lines. Comment lines ("*%"),
// "*End" lines and lines that do not start with '*' are skipped.
namespace ppd {

struct Statement {
    std::string_view keyword;      // without the leading '*'
    std::string_view option;       // may be empty
    std::string_view translation;  // raw (hex substrings not decoded); may be empty
    std::string_view value;        // without the quotes of a quoted value
    bool quoted = false;
};

enum class LexResult { Statement, End, Incomplete };

// The first place where the text is not what the format allows: a line
// that is neither blank, a comment, "*End" nor a statement (no '*' at its
// start, or no colon after its keyword), or a quoted value that is never
// closed and so takes the rest of the file. at is null while none was met.
struct Fault {
    enum class Kind { NoStatement, OpenQuote };
    const char* at = nullptr;  // the start of the line, in the lexed buffer
    Kind kind = Kind::NoStatement;
};

// Reads the next statement of buf from pos on (pos must be at a line start)
// and moves pos past it. With atEof false a line or quoted value that runs
// past the end of buf answers Incomplete and leaves pos unchanged, so the
// caller can read more and try again; st then holds the statement's head
// and its value so far (st.keyword is empty while the head is incomplete).
// With atEof true such a value takes the rest of buf. Lines are ended by
// LF, CR LF or CR alone. fault, when given, takes the first fault met
// (it is left alone once it holds one); the lines are skipped all the same.
LexResult nextStatement(std::string_view buf, std::size_t& pos, Statement& st, bool atEof, Fault* fault = nullptr);

// The line (counted from 1) of the text at offset of buf, with the line
// ends nextStatement takes.
std::size_t lineNumberAt(std::string_view buf, std::size_t offset);

// True when text holds a control byte (below 0x20, or DEL).
bool hasControlByte(std::string_view text);

// Decodes the hex substrings ("<E4>") of a translation or quoted string.
std::string decodeHex(std::string_view text);

// Turns text in the file's *LanguageEncoding into UTF-8. Text that already is
// valid UTF-8 is kept as it is (many files declare ISOLatin1 but carry UTF-8).
std::string toUtf8(std::string_view text, std::string_view encoding);

}  // namespace ppd
