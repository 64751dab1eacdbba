// The certificate of a calibration run, a PDF a laboratory can sign: the
// run's header, the reference and the source, each sensor under test with
// its results (as-found beside as-left), the uncertainty statement, the
// decision rule, the limit-to-uncertainty ratios, a deviation plot, fitted
// coefficients, "page N of M" and lines for signatures.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "calibration/fit_run.h"
#include "calibration/results.h"
#include "calibration/run.h"
#include "profiles/profile.h"

// No Qt header here: the command line includes this one, and Qt's keyword
// macros (slots, signals, emit) would clash with its names.
class QGuiApplication;
class QPagedPaintDevice;
class QPageSize;

namespace quelvarin {

struct CertificateContent {
    const Run& run;
    const CalibrationResults& results;
    std::span<const Profile> profiles;  // the sensors file's: the reference's certificate text
    std::span<const UutFit> fits;       // none when not fitted
};

// Paints the certificate onto `device` (a PDF writer or a printer), page
// after page. Long texts wrap and go on to the next page; nothing is cut.
void PaintCertificate(QPagedPaintDevice& device, const CertificateContent& content);

// The certificate as the bytes of a PDF on `paper` (A4 when not given), made
// in memory so that it is written all or nothing.
std::string CertificatePdf(const CertificateContent& content);
std::string CertificatePdf(const CertificateContent& content, const QPageSize& paper);

// Writes the certificate to `path` through the user-file writer; throws
// UserFileError as it does.
void WriteCertificate(const std::string& path, const CertificateContent& content);
void WriteCertificate(const std::string& path, const CertificateContent& content, const QPageSize& paper);

// What drawing needs when no application is running (the command line): a
// QGuiApplication on Qt's offscreen platform, so that no display is needed.
// Does nothing when an application exists already.
class OffscreenGui {
public:
    OffscreenGui();
    ~OffscreenGui();
    OffscreenGui(const OffscreenGui&) = delete;
    OffscreenGui& operator=(const OffscreenGui&) = delete;

private:
    int argc_ = 3;
    char* argv_[4] = {};
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace quelvarin
