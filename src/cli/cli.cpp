#include "cli/cli.h"

#include <new>
#include <string>

#include "cli/commands.h"
#include "explain/why_error.h"
#include "version.h"

namespace quelvarin {

namespace {

// The statuses of the commands that convert values one by one; a command
// whose statuses differ says its own in its notes.
constexpr std::string_view kExitStatusNote =
    "Exit status: 0 when every value converted, 1 when any printed \"Error\",\n"
    "2 for a usage error, 3 when reading the input or writing the output failed";

// `text`'s lines, each after `indent`.
std::string Indented(std::string_view text, std::string_view indent) {
    std::string out;
    while (!text.empty()) {
        const std::size_t nl = std::min(text.find('\n'), text.size());
        out += indent;
        out += text.substr(0, nl);
        out += '\n';
        text.remove_prefix(std::min(nl + 1, text.size()));
    }
    return out;
}

// Every command with what it does, then every option any of them takes.
std::string Usage() {
    std::string text = "Usage:\n";
    std::vector<OptionSpec> options;
    for (const Command* c : kCommands) {
        text += "  quelvarin-cli " + std::string(c->usage) + "\n";
        text += Indented(c->help, "      ");
        for (const OptionSpec& o : c->options) {
            bool known = false;
            for (const OptionSpec& seen : options) known |= seen.name == o.name;
            if (!known) options.push_back(o);
        }
    }
    text += "  quelvarin-cli COMMAND --help\n      The usage of one command.\n";
    text += "  quelvarin-cli --help | --version\n\nOPTIONS:\n";
    text += OptionsHelp(options);
    text += "\nMODE:   " + ModeChoices() + "\n";
    text +=
        "SENSOR: K T J N E R S B C D A L PT100 PT200 PT500 PT1000 (any case; PT-100\n"
        "        and the like too), or a resistance-thermometer curve (see curves)\n"
        "KEY:    0-9 . +/- <- CE Convert\n\n";
    text += kExitStatusNote;
    text += ";\nloop: 1 when any row fails; each command's --help gives its own.\n";
    return text;
}

// One command's usage, the options it takes and its notes.
std::string CommandUsage(const Command& c) {
    std::string text = "Usage: quelvarin-cli " + std::string(c.usage) + "\n";
    text += Indented(c.help, "  ");
    if (!c.options.empty()) {
        text += "\nOPTIONS:\n";
        text += OptionsHelp(c.options);
    }
    if (!c.notes.empty()) {
        text += '\n';
        text += c.notes;
    }
    // A command whose statuses differ says them in its notes.
    if (c.notes.find("Exit status") == std::string_view::npos) {
        text += '\n';
        text += kExitStatusNote;
        text += ".\n";
    }
    return text;
}

int Dispatch(std::span<const std::string_view> args, Streams& io) {
    if (args.empty()) throw UsageError{"a command is needed"};
    const std::string_view name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        io.out.put(Usage());
        return kExitOk;
    }
    if (name == "--version") {
        io.out.put("quelvarin-cli " QUELVARIN_VERSION "\n");
        return kExitOk;
    }
    for (const Command* c : kCommands) {
        if (c->name != name) continue;
        const ParsedArgs parsed = ParseArguments(args.subspan(1), c->options, c->positionalCount);
        if (parsed.help) {
            io.out.put(CommandUsage(*c));
            return kExitOk;
        }
        return c->run(parsed, io);
    }
    throw UsageError{"unknown command " + QuoteValue(name)};
}

// Standard error as the commands see it: messages it cannot take (closed,
// full) are dropped. They explain a status; losing them is no failure of
// the results, so the status stays the command's.
class Messages : public Output {
public:
    explicit Messages(Output& to) : to_(to) {}

protected:
    void Write(const char* data, std::size_t size) override {
        if (lost_) return;
        try {
            to_.put(std::string_view(data, size));
            to_.flush();
        } catch (const IoFailure&) {
            lost_ = true;
        }
    }

private:
    Output& to_;
    bool lost_ = false;
};

}  // namespace

int RunCli(std::span<const std::string_view> args, Input& in, Output& out, Output& standardError) {
    Messages err(standardError);
    Streams io{in, out, err};
    int status = kExitOk;
    try {
        try {
            status = Dispatch(args, io);
        } catch (const UsageError& e) {
            out.flush();
            err.put("quelvarin-cli: " + e.message + "\nTry 'quelvarin-cli --help'.\n");
            status = kExitUsage;
        } catch (const Stop& stop) {
            status = stop.status;
        }
        out.flush();
        err.flush();
        return status;
    } catch (const IoFailure& failure) {
        // Whatever was converted before a failed read still goes out.
        if (failure.reading) {
            try {
                out.flush();
            } catch (const IoFailure&) {
            }
        }
        try {
            err.flush();
            err.put(std::string("quelvarin-cli: cannot ") + (failure.reading ? "read input: " : "write output: ") +
                    failure.reason + "\n");
            err.flush();
        } catch (const IoFailure&) {
            // Standard error itself failed: the status alone says it.
        }
        return kExitIo;
    } catch (const std::bad_alloc&) {
        // Said through the stream's own buffer, which needs no memory.
        try {
            err.flush();
            err.put("quelvarin-cli: out of memory\n");
            err.flush();
        } catch (const IoFailure&) {
        }
        return kExitIo;
    }
}

}  // namespace quelvarin
