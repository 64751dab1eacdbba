// The command line's argument and input handling: the input is split at the
// first "\n\n" into arguments (one per line) and standard input. Whatever it
// is, the run ends with a known status; standard error says every problem
// in lines that start with the program's name and carry no raw control
// bytes; every line a convert prints is a number or "Error".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "values/text_number.h"

namespace {

void Check(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find("\n\n");
    const std::string_view head = bytes.substr(0, split);
    const std::string input(split == std::string_view::npos ? "" : bytes.substr(split + 2));
    std::vector<std::string_view> args;
    for (std::size_t at = 0; at <= head.size() && args.size() < 16;) {
        const std::size_t nl = std::min(head.find('\n', at), head.size());
        args.push_back(head.substr(at, nl - at));
        at = nl + 1;
    }

    // Files are no part of this target: --output would write wherever it names,
    // --sensors read it (a FIFO would wait), fit's --save write the sensors
    // file, calibrate's --report the certificate; "--output=FILE" too.
    // calibrate reads the run and readings files its arguments name, so only
    // its --help is run.
    bool help = false;
    for (std::string_view a : args) {
        if (a.starts_with("--output") || a.starts_with("--sensors") || a.starts_with("--save") ||
            a.starts_with("--report")) {
            return 0;
        }
        help = help || a == "--help";
    }
    if (!args.empty() && args[0] == "calibrate" && !help) return 0;
    quelvarin::StringInput in(input);
    quelvarin::StringOutput out, err;
    const int status = quelvarin::RunCli(args, in, out, err);
    const std::string& o = out.text();
    const std::string& e = err.text();
    Check(status >= 0 && status <= 2, "unexpected status", std::to_string(status));
    for (std::size_t at = 0; at < e.size();) {
        const std::size_t nl = e.find('\n', at);
        Check(nl != std::string::npos, "standard error ends without a newline", e);
        const std::string_view line(e.data() + at, nl - at);
        const bool usageHint = line == "Try 'quelvarin-cli --help'.";
        Check(usageHint || line.starts_with("quelvarin-cli: "), "message without the program's name", e);
        for (char c : line) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "raw control byte", e);
        at = nl + 1;
    }
    // convert --help prints its usage, not figures.
    if (status != 2 && !help && !args.empty() && args[0] == "convert") {
        for (std::size_t at = 0; at < o.size();) {
            const std::size_t nl = o.find('\n', at);
            Check(nl != std::string::npos, "standard output ends without a newline", o);
            const std::string line = o.substr(at, nl - at);
            Check(line == "Error" || quelvarin::TextToNumber(line).has_value(), "neither a number nor Error", line);
            at = nl + 1;
        }
    }
    return 0;
}
