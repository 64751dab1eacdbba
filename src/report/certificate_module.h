// The certificate writer as a module the command line loads only when asked
// for a certificate: Qt Gui's libraries then stay out of every other command.
// The module and the command line are built together from the same sources,
// so the content crosses as the C++ struct it is.
#pragma once

#include <string>

#include "report/certificate.h"

// Writes the certificate to `path`. Gives 0 when written; else 1 with what
// went wrong in `message`, whole (a long path stays whole). Nothing is
// thrown out of the module.
extern "C" int quelvarin_write_certificate(const quelvarin::CertificateContent* content, const char* path,
                                           std::string* message) noexcept;

namespace quelvarin {

using WriteCertificateEntry = decltype(&quelvarin_write_certificate);
inline constexpr const char* kWriteCertificateEntry = "quelvarin_write_certificate";

}  // namespace quelvarin
