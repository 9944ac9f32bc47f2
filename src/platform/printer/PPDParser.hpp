#pragma once

#include "platform/printer/PPDIndex.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Reader of PostScript Printer Description files (Adobe's PPD format,
// version 4.3). A PPDParser holds one parsed file: every main keyword in file
// order as a PPDKey, each with its choices (PPDValue) in file order. Parsing
// never fails hard: a malformed file gives a parser with whatever could be
// read, an unreadable file (or one that is not a PPD at all, or one larger
// than 64 MiB) gives none.
//
// Sizes are PostScript points (1/72 inch), rounded to whole points.
//
// A parser and its keys are used from one thread at a time: the getters of
// a value make its strings on first use.

class PPDParser;
class PPDReader;

// One choice of a key: "*PageSize A4/A4 paper: "<</PageSize[595 842]>>..."
// has the option "A4", the translation "A4 paper" and that code.
class PPDValue {
public:
    // The option keyword; empty for a main keyword that has none
    // ("*NickName: ...").
    const String& getOption() const { return made().option; }
    // The translation string in UTF-8, hex substrings decoded; may be empty.
    const String& getTranslation() const { return made().translation; }
    // The value exactly as the file has it, without the surrounding quotes
    // (PostScript or JCL code, a string, a symbol reference).
    const String& getCode() const { return made().code; }

private:
    friend class PPDParser;
    friend class PPDReader;
    friend class PPDKey;
    struct Strings {
        String option, translation, code;
    };
    // The texts are views into the text the parser keeps (its files and its
    // arena); the Strings the getters answer are made from them on the
    // first call, so that a parse copies nothing that nobody asks for.
    const Strings& made() const;

    std::string_view m_vOption;
    std::string_view m_vTranslation;
    std::string_view m_vCode;
    mutable std::unique_ptr<Strings> m_pMade;
};

// One main keyword of the file with its values. The values of a key that
// has an *OpenUI block are the lines of its block only (its keyword used
// elsewhere, as in "*Key Title/...: ..." lines, gives no choice); every
// other key takes every line of its keyword. An option keyword that the
// file repeats keeps its first definition; a main keyword without options
// ("*cupsFilter") keeps every line as one value with an empty option.
class PPDKey {
public:
    enum class UIType { None, PickOne, PickMany, Boolean };

    const String& getName() const { return m_aName; }
    int getValueCount() const { return static_cast<int>(m_aValues.size()); }
    // The value at index n (file order), or null.
    const PPDValue* getValue(int n) const;
    // The first value with that option keyword, or null.
    const PPDValue* getValue(const String& option) const;
    // True for keys declared between *OpenUI and *CloseUI (or the JCL
    // variants): the options a user is offered.
    bool isUIKey() const { return m_bUIKey; }
    UIType getUIType() const { return m_eUIType; }
    // The translation from the key's *OpenUI line, in UTF-8; may be empty.
    const String& getTranslation() const { return m_aTranslation; }
    // The value named by the first *Default<Key> line, or null when the
    // file names none or names an option the key does not have.
    const PPDValue* getDefaultValue() const { return m_pDefault; }
    // The option name the first *Default<Key> gives, without a translation
    // part ("/..."), which the line may carry; it may name no value.
    const String& getDefaultOption() const { return m_aDefaultOption; }
    // From *OrderDependency: the order number and the section
    // ("ExitServer", "Prolog", "DocumentSetup", "PageSetup", "JCLSetup",
    // "AnySetup"); 0 and empty when the file gives none.
    double getOrderDependency() const { return m_fOrder; }
    const String& getSection() const { return m_aSection; }
    // Position of the key in its parser's key list.
    int getIndex() const { return m_nIndex; }

private:
    friend class PPDParser;
    friend class PPDReader;
    // With the option's hash (ppd::hashName, or ppd::hashInText for a view
    // into the parser's files).
    const PPDValue* findValue(std::string_view option, std::uint32_t hash) const;

    String m_aName;
    String m_aTranslation;
    String m_aDefaultOption;
    String m_aSection;
    std::vector<PPDValue> m_aValues;
    // The parser whose index finds the values by option.
    const PPDParser* m_pParser = nullptr;
    // The values' scope in that index; a key whose values are dropped gets
    // a new one.
    std::uint32_t m_nScope = 0;
    // The values of that scope read so far (they are put in place when the
    // whole file is read).
    std::uint32_t m_nRead = 0;
    const PPDValue* m_pDefault = nullptr;
    bool m_bDefaultSeen = false;
    double m_fOrder = 0.0;
    UIType m_eUIType = UIType::None;
    bool m_bUIKey = false;
    int m_nIndex = 0;
};

// A constraint from *UIConstraints or *NonUIConstraints: the two choices may
// not be made together. A null option stands for every option of that key
// except "None", "False" and "Off". Constraints apply in both directions.
struct PPDConstraint {
    const PPDKey* m_pKey1 = nullptr;
    const PPDValue* m_pOption1 = nullptr;
    const PPDKey* m_pKey2 = nullptr;
    const PPDValue* m_pOption2 = nullptr;
};

class PPDParser {
public:
    // The printer name the file states: *NickName, else *ModelName, else
    // *ShortNickName, in UTF-8, decoded with the *LanguageEncoding given
    // before it, *Include files read in place. Empty when the file states
    // none, cannot be read (or parsed, as when it is larger than 64 MiB), or
    // when the name runs past its line, is longer than 255 bytes or holds
    // control bytes. Reads only as much as it needs (stops at *NickName) and
    // builds no parser; the full parse answers the same name.
    static String getPPDPrinterName(const String& path);

    // The shared parser of the driver called name (a file base name): the
    // file "$XPPATH/ppds/<name>.PPD", else "<name>.PS". Null when there is no
    // such readable PPD file. Parsers are made once per name and live until
    // the process ends; callers never free them.
    // whyNot, when given, receives the reason for a null answer.
    static const PPDParser* getParser(const String& name, String* whyNot = nullptr);

    // Parses the file at path into a new parser owned by the caller; null
    // when the file cannot be read, is larger than 64 MiB or holds no
    // "*PPD-Adobe" line. whyNot, when given, then receives the reason.
    static std::unique_ptr<PPDParser> parseFile(const String& path, String* whyNot = nullptr);

    PPDParser(const PPDParser&) = delete;
    PPDParser& operator=(const PPDParser&) = delete;
    ~PPDParser();

    // The key called name ("PageSize", "InputSlot", "Duplex", ...), or null.
    const PPDKey* getKey(const String& name) const;
    // Every key of the file, in file order.
    int getKeyCount() const { return static_cast<int>(m_aKeys.size()); }
    const PPDKey* getKey(int n) const;
    // True when the key belongs to this parser.
    bool hasKey(const PPDKey* key) const;

    const std::vector<PPDConstraint>& getConstraints() const { return m_aConstraints; }

    // The printer name as getPPDPrinterName would read it.
    const String& getPrinterName() const { return m_aPrinterName; }
    // The path the parser was read from.
    const String& getFileName() const { return m_aFile; }
    // What the parse left out, one sentence each (an *Include that was cut:
    // repeated, nested too deep, too many or too large files); empty when
    // the whole text was read.
    const std::vector<String>& getWarnings() const { return m_aWarnings; }

    // The first place where the text is not what the format allows (a line
    // that is no statement, or a quoted value never closed, which takes the
    // rest of its file), in the file or an included one: what was skipped
    // there is missing from the keys. line counts from 1; an empty file
    // means the text was read without a fault.
    struct Fault {
        String file;
        std::size_t line = 0;
        String text;  // one sentence
    };
    const Fault& getFirstFault() const { return m_aFault; }

    // The paper's size from *PaperDimension. False when the file lacks it.
    bool getPaperDimension(const String& paper, int& width, int& height) const;
    // The option name of the file's default paper: *DefaultPaperDimension
    // when it names a known paper, else *DefaultPageSize when that has a
    // size, else the first paper with a size; empty when there is none.
    String getDefaultPaperDimension() const;
    // The paper whose size matches width by height points: sizes within two
    // points in each direction match (the closest wins), so a size shortened
    // by truncating unit conversions still finds its paper; a landscape size
    // finds its portrait paper. Empty when nothing matches.
    String matchPaper(int width, int height) const;
    // The distances of the paper's imageable area (*ImageableArea) from the
    // paper edges (*PaperDimension). False when the file lacks either.
    bool getMargins(const String& paper, int& left, int& right, int& top, int& bottom) const;

private:
    PPDParser() = default;
    friend class PPDReader;
    friend class PPDKey;

    // name in the parser's files; hash as ppd::hashName or ppd::hashInText.
    PPDKey* getOrCreateKey(std::string_view name, std::uint32_t hash);
    PPDKey* findKey(std::string_view name, std::uint32_t hash) const;

    String m_aFile;
    String m_aPrinterName;
    // The files' bytes and the arena of decoded texts, which the keys and
    // values view.
    std::vector<std::unique_ptr<char[]>> m_aText;
    std::vector<std::unique_ptr<PPDKey>> m_aKeys;
    // Keys by name (scope 0) and values by (key scope, option).
    ppd::NameIndex m_aIndex;
    std::uint32_t m_nScopes = 0;
    std::vector<PPDConstraint> m_aConstraints;
    std::vector<String> m_aWarnings;
    Fault m_aFault;
    const PPDKey* m_pPaperDimension = nullptr;
    const PPDKey* m_pImageableArea = nullptr;
    const PPDKey* m_pPageSize = nullptr;
};
