// Drives the window model for the commands that convert through it, so the
// command line prints exactly what the window shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/io.h"
#include "cli/options.h"
#include "window/frm_temp.h"

namespace quelvarin {

// Starts the window up and chooses mode and sensor; throws UsageError.
void Select(FrmTemp& w, std::string_view modeName, std::string_view sensorName);

// Sets the units, the method and the reference junction (in the chosen unit)
// the options give on a window whose sensor is chosen.
void ApplyOptions(FrmTemp& w, const ParsedArgs& a);

// Converts values one by one through the window model and prints each
// output field; says on `err` why a value gave "Error".
class Converter {
public:
    Converter(FrmTemp& w, Output& out, Output& err, bool quiet) : w_(w), out_(out), err_(err), quiet_(quiet) {}

    // `where` names the value in a message ("line 3", "value 2").
    void Convert(std::string_view raw, bool cut, std::string_view whereKind, std::size_t where);

    bool allConverted() const { return allConverted_; }

private:
    void Fail(std::string_view whereKind, std::size_t where, const std::string& reason);
    void Complain(std::string_view whereKind, std::size_t where, const std::string& reason);

    FrmTemp& w_;
    Output& out_;
    Output& err_;
    bool quiet_;
    bool allConverted_ = true;
};

}  // namespace quelvarin
