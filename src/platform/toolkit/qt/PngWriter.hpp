#pragma once

#include <QImage>
#include <QString>

namespace kestrel::qt {

// Saves the picture as a PNG file with the same pixels Qt's own writer
// stores (8-bit RGB, or RGBA when the picture has an alpha channel), but
// made for speed: rows unfiltered and deflated at level 1, a tall picture
// in bands of rows on up to four threads. Qt's writer tries every row
// filter on every row and deflates at the default level, which costs more
// than drawing the whole dialog; the files come out about the same size.
// False, with the reason in error, when the file cannot be written; a file
// the call created is then removed, one that was there is left written
// over (as Qt's writer leaves it).
bool WritePngFile(const QImage& picture, const QString& path, QString& error);

}  // namespace kestrel::qt
