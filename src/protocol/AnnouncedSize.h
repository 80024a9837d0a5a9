#pragma once

#include <QStringView>
#include <optional>

// The size of a download as the instrument announces it in its question: the whole number
// just before "bytes ? (Y/N)", as in "Send 262144 bytes ? (Y/N)". None when the question
// carries no plain number there.
namespace AnnouncedSize {

std::optional<qint64> read(QStringView question);

} // namespace AnnouncedSize
