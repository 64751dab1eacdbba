/*
 * Exports the certificate writer as a C entry point. It keeps an offscreen GUI application alive
 * while writing and turns every exception into a return of 1 with a message, so nothing leaves the
 * noexcept boundary.
 */
#include "report/certificate_module.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "files/user_file.h"

namespace {

// Copying the text can itself fail to allocate. The message is then left empty instead of throwing
// out of a noexcept function.
void Say(std::string_view text, std::string* message) noexcept {
    if (message == nullptr) return;
    try {
        message->assign(text);
    } catch (const std::bad_alloc&) {
        message->clear();  // the caller says the certificate was not written
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int quelvarin_write_certificate(
    const quelvarin::CertificateContent* content, const char* path, std::string* message) noexcept {
    try {
        // Drawing text needs an application; the offscreen one needs no display.
        const quelvarin::OffscreenGui gui;
        quelvarin::WriteCertificate(std::string(path), *content);
        return 0;
    } catch (const quelvarin::UserFileError& e) {
        Say(e.message, message);
    } catch (const std::bad_alloc&) {
        Say("out of memory", message);
    } catch (const std::exception& e) {
        Say(e.what(), message);
    } catch (...) {
        Say("the certificate writer failed", message);
    }
    return 1;
}
