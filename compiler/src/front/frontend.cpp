// frontend.cpp - placeholder until the parser and resolver land.
#include "frontend.hpp"

#include <fstream>
#include <sstream>

namespace asn1gen {

std::string format(const Diagnostic &d) {
    const char *sev = d.severity == Diagnostic::Severity::error     ? "error"
                      : d.severity == Diagnostic::Severity::warning ? "warning"
                                                                    : "note";
    return d.where.file + ":" + std::to_string(d.where.line) + ":" + std::to_string(d.where.column) + ": " + sev +
           ": " + d.text;
}

bool load(const std::vector<Source> &sources, Model &, std::vector<Diagnostic> &diags) {
    for (const Source &s : sources) diags.push_back({Diagnostic::Severity::error, {s.name, 1, 1}, "no parser yet"});
    return false;
}

bool load_files(const std::vector<std::string> &paths, Model &model, std::vector<Diagnostic> &diags) {
    std::vector<Source> sources;
    for (const std::string &p : paths) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            diags.push_back({Diagnostic::Severity::error, {p, 0, 0}, "cannot read the file"});
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        sources.push_back({p, text.str()});
    }
    return load(sources, model, diags);
}

}  // namespace asn1gen
