// The model's UTF-8 texts as Qt strings.
#pragma once

#include <string_view>

#include <QString>

namespace quelvarin {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace quelvarin
