#pragma once

#include "platform/tools/String.hpp"

#include <QString>

namespace kestrel::qt {

// Texts of the model are UTF-8 byte strings.
QString ToQString(const String& text);
String FromQString(const QString& text);

// A model caption for a Qt widget: "~" marks the mnemonic letter and becomes
// Qt's "&"; a literal "&" is doubled so Qt shows it as it is; "~~" stands
// for a literal "~".
QString ToQtMnemonic(const String& text);

// The text without its mnemonic marks, for widgets that show no mnemonic
// (list entries, window titles, message texts).
QString WithoutMnemonic(const String& text);

}  // namespace kestrel::qt
