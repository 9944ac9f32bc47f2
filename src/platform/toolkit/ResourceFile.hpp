#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The resource file set: a folder of "*.res" files read together in name
// order. Each file is line based:
//
//     string <number> "<text>"
//     picture <number> "<file relative to the folder>"
//     dialog <number> <Kind> [attributes]
//       <ControlKind> <local id> [attributes]
//       String <local id> text="..."
//     end
//
// '#' starts a comment (outside quoted texts); texts are double-quoted with
// the escapes \" \\ \n \t. Attributes are bare words (flags) or name=value,
// the value a number, a pair "a,b", a quoted text or a bare word. Attributes
// this parser does not know are kept like the others; nothing rejects them.

// One attribute value.
struct KESTREL_EXPORT ResValue {
    enum class Type { Flag, Number, Pair, Text, Word };
    Type type = Type::Flag;
    long first = 0;   // Number, Pair (first half)
    long second = 0;  // Pair (second half)
    String text;      // Text, Word; for Number and Pair the source spelling
};

// A statement with its attributes: a dialog, or a control line in a dialog.
struct KESTREL_EXPORT ResItem {
    String kind;              // "ModalDialog", "FixedText", "String", ...
    std::uint32_t number = 0; // the dialog's number or the control's local id
    std::map<String, ResValue> attributes;
    String file;
    int line = 0;

    bool HasFlag(const String& name) const { return attributes.count(name) != 0; }
    const ResValue* Find(const String& name) const;
    // The text of text="..." (or of any text/word attribute); empty if absent.
    String GetText(const String& name = "text") const;
    // A number attribute, or the fallback when absent or not a number.
    long GetNumber(const String& name, long fallback) const;
    // A pair attribute (pos, size).
    std::optional<std::pair<long, long>> GetPair(const String& name) const;
    // The ';'-separated parts of a text attribute (items="a;b;c"); none
    // when the attribute is absent.
    std::vector<String> GetList(const String& name) const;
};

struct KESTREL_EXPORT DialogResource {
    ResItem item;                      // kind is the dialog kind
    std::vector<ResItem> controls;     // window controls in file order
    std::map<std::uint32_t, String> strings;  // local String items
    const ResItem* FindControl(std::uint32_t localId) const;
};

struct KESTREL_EXPORT PictureResource {
    std::uint32_t number = 0;
    String path;  // full path of the picture file
    String file;
    int line = 0;
};

struct KESTREL_EXPORT ResourceError {
    String file;
    int line = 0;
    String message;
    // "file:line: message"
    String ToString() const;
};

// All resources of one set, as parsed.
class KESTREL_EXPORT ResourceSet {
public:
    // Reads every "*.res" of the folder in name order. A broken statement is
    // recorded as an error and skipped; everything else still loads. Answers
    // false when the folder cannot be read or any error was recorded.
    bool LoadDirectory(const String& directory);
    // Parses one file's text; fileName names it in errors and directory
    // resolves pictures.
    bool ParseText(const String& text, const String& fileName, const String& directory);

    const String* FindString(std::uint32_t number) const;
    const DialogResource* FindDialog(std::uint32_t number) const;
    const PictureResource* FindPicture(std::uint32_t number) const;

    const std::map<std::uint32_t, String>& Strings() const { return m_strings; }
    const std::map<std::uint32_t, DialogResource>& Dialogs() const { return m_dialogs; }
    const std::map<std::uint32_t, PictureResource>& Pictures() const { return m_pictures; }
    const std::vector<ResourceError>& Errors() const { return m_errors; }

private:
    // Reads one file's statements into the set (ResourceFile.cpp).
    class Parser;

    struct Place { String file; int line = 0; };
    void AddError(const String& file, int line, const String& message);

    std::map<std::uint32_t, String> m_strings;
    std::map<std::uint32_t, Place> m_stringPlaces;
    std::map<std::uint32_t, DialogResource> m_dialogs;
    std::map<std::uint32_t, PictureResource> m_pictures;
    std::vector<ResourceError> m_errors;
};
