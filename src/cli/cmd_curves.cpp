// curves: the resistance-thermometer curves beside the built-in sensors,
// one a line: name, standard, nominal alpha, default R0 and range.
#include "cli/commands.h"
#include "curves/rtd_curves.h"
#include "explain/why_error.h"
#include "values/text_number.h"

namespace quelvarin {

namespace {

int Run(const ParsedArgs& a, Streams& io) {
    if (!a.values.empty()) throw UsageError{"curves takes no arguments, not " + QuoteValue(a.values[0])};
    std::string text = "Curve\tStandard\tAlpha\tR0\tRange\n";
    for (RtdCurveId id : kRtdCurves) {
        const RtdCurveInfo& info = InfoOf(id);
        text += std::string(info.name) + '\t' + std::string(info.standard) + '\t' + std::string(info.alpha) + '\t' +
                NumberToText(info.defaultR0) + " \u03A9\t" + NumberToText(info.range.lowest) + " to " +
                NumberToText(info.range.highest) + " \u00B0C\n";
    }
    io.out.put(text);
    return kExitOk;
}

}  // namespace

const Command kCurvesCommand{
    "curves",
    "curves",
    "List the resistance-thermometer curves SENSOR may also name, one a\n"
    "line: name, standard, nominal alpha, default R0 (--r0 gives another)\n"
    "and range, separated by tabs.",
    {},
    0,
    "",
    Run,
};

}  // namespace quelvarin
