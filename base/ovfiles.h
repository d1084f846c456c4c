#pragma once
// Whole-file writes and the keeping of damaged files, shared by every settings and document file.

#include <QByteArray>
#include <QString>

#include <functional>

namespace ov {

// Writes `bytes` as the whole new content of `path`. Unbuffered, so a short write (full disk,
// file size limit) shows in the count: QSaveFile commits a buffered short write as success and
// renames the truncated file over the old one. On failure the old file stays as it was and
// `error`, when given, says why.
bool saveWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same, with the content made only once the file is open: writers with side effects of
// their own run only when their result can be stored.
bool saveWholeFrom(const QString& path, const std::function<QByteArray()>& produce, QString* error = nullptr);

// Copies a damaged file to "<path>.bad", replacing an older copy, and tells the user once with
// a warning: `kept` followed by the copy's name, or `notKept` followed by the name the copy
// would have had (nothing is said for an empty text). Returns the copy's name, or an empty
// string when the copy could not be made.
QString keepAsBad(const QString& path, const QString& kept = QString(), const QString& notKept = QString());

} // namespace ov
