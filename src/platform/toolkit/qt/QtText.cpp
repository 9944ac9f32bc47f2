/*
 * Converts text between the model's UTF-8 strings and QString, and turns "~" marks into Qt's form
 * or drops them in one left-to-right pass shared by both caption functions.
 */
#include "platform/toolkit/qt/QtText.hpp"

namespace kestrel::qt {

QString ToQString(const String& text) {
    return QString::fromUtf8(text.GetBuffer(), static_cast<qsizetype>(text.Len()));
}

String FromQString(const QString& text) {
    return String(text.toUtf8().toStdString());
}

namespace {

QString convert(const String& text, bool keepMnemonic) {
    const QString in = ToQString(text);
    QString out;
    out.reserve(in.size() + 2);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == u'~') {
            // The pair is tested first, so "~~~A" becomes "~&A" with mnemonics kept and "~A"
            // without.
            if (i + 1 < in.size() && in[i + 1] == u'~') {
                out += u'~';
                ++i;
            } else if (keepMnemonic) {
                out += u'&';
            }
        } else if (c == u'&' && keepMnemonic) {
            out += QStringLiteral("&&");
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString ToQtMnemonic(const String& text) { return convert(text, true); }

QString WithoutMnemonic(const String& text) { return convert(text, false); }

}  // namespace kestrel::qt
