#pragma once
// Cover data files (".vcd"): the Send-a-Fax window's recipient, resolution, subject, cover page,
// sender, calling card, attachment entries and comments, one value a line, the comments last.
// A line break inside a one-line value is written as a blank, so it cannot shift later lines.
#include "fax/FaxSubmission.h"

#include <QByteArray>
#include <optional>

namespace calvora {

QByteArray WriteCoverData(const FaxForm& form);
// The values the file carries, written into `form`; the others stay.
void ReadCoverData(const QByteArray& content, FaxForm& form);

} // namespace calvora
