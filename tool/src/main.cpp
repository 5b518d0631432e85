// asn1tool - messages of any schema, read at run time: one subcommand a file (cmd_*.cpp),
// what they share in cli.hpp. Exit status of every subcommand: 0 ok, 1 a message refused or
// a problem found (the other messages still go on), 2 a usage error or a schema that does
// not load.
#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"

namespace asn1tool {
int run_convert(const std::vector<std::string> &args);
int run_check(const std::vector<std::string> &args);
int run_types(const std::vector<std::string> &args);
int run_explain(const std::vector<std::string> &args);
int run_random(const std::vector<std::string> &args);
}  // namespace asn1tool

namespace {

using Run = int (*)(const std::vector<std::string> &);

// The subcommands: name, entry and the line --help shows (a new one is one more row).
struct Command {
    const char *name;
    Run run;
    const char *what;
};
const Command kCommands[] = {
    {"convert", asn1tool::run_convert, "messages from one encoding to another (uper, oer; jer text)"},
    {"check", asn1tool::run_check, "decodes messages and reports every problem of each"},
    {"types", asn1tool::run_types, "the types of the schema and their PER-visible constraints"},
    {"explain", asn1tool::run_explain, "a message laid out piece by piece (text, or an HTML page)"},
    {"random", asn1tool::run_random, "random valid values of a type (jer text, uper or oer hex)"},
};

void usage(std::ostream &out) {
    out << "usage: asn1tool COMMAND --schema FILE.asn... [OPTIONS] [HEX...]\n"
           "       asn1tool COMMAND --help\n\ncommands:\n";
    for (const Command &c : kCommands) {
        std::string name = c.name;
        name.resize(10, ' ');
        out << "  " << name << c.what << "\n";
    }
    out << "\nExit status: 0 ok, 1 a message refused or a problem found, 2 a usage or schema error.\n";
}

}  // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << "asn1tool: no command\n";
        usage(std::cerr);
        return asn1tool::kUsage;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        usage(std::cout);
        return asn1tool::kOk;
    }
    for (const Command &c : kCommands)
        if (args[0] == c.name) return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    std::cerr << "asn1tool: unknown command '" << args[0] << "'\n";
    usage(std::cerr);
    return asn1tool::kUsage;
}
