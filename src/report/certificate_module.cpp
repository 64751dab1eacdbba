#include "report/certificate_module.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "files/user_file.h"

namespace {

void Say(std::string_view text, char* message, std::size_t size) {
    if (message == nullptr || size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(message, text.data(), n);
    message[n] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int quelvarin_write_certificate(
    const quelvarin::CertificateContent* content, const char* path, char* message, std::size_t size) noexcept {
    try {
        // Drawing text needs an application; the offscreen one needs no display.
        const quelvarin::OffscreenGui gui;
        quelvarin::WriteCertificate(std::string(path), *content);
        return 0;
    } catch (const quelvarin::UserFileError& e) {
        Say(e.message, message, size);
    } catch (const std::bad_alloc&) {
        Say("out of memory", message, size);
    } catch (const std::exception& e) {
        Say(e.what(), message, size);
    } catch (...) {
        Say("the certificate writer failed", message, size);
    }
    return 1;
}
