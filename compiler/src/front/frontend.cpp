// frontend.cpp - load(): every source parsed, then all modules resolved together.
#include "frontend.hpp"

#include <exception>
#include <fstream>
#include <sstream>

#include "front/parser.hpp"
#include "front/resolver.hpp"

namespace asn1gen {

// Reads ASN.1 sources into one Model in two stages. load_files brings the files into memory and
// passes them to load, which parses each source by itself and then resolves the collected modules
// together. A false return goes with at least one error added to `diags`. format turns such an
// entry into a printable line.
std::string format(const Diagnostic &d) {
    const char *sev = d.severity == Diagnostic::Severity::error     ? "error"
                      : d.severity == Diagnostic::Severity::warning ? "warning"
                                                                    : "note";
    return d.where.file + ":" + std::to_string(d.where.line) + ":" + std::to_string(d.where.column) + ": " + sev +
           ": " + d.text;
}

bool load(const std::vector<Source> &sources, Model &model, std::vector<Diagnostic> &diags) {
    std::vector<front::ModuleNode> modules;
    bool ok = true;
    // A source that fails does not end the loop, so one run reports the first error of each faulty
    // source.
    for (const Source &s : sources) {
        try {
            for (front::ModuleNode &m : front::parse_file(s.name, s.text)) modules.push_back(std::move(m));
        } catch (const front::Error &e) {
            diags.push_back({Diagnostic::Severity::error, e.where, e.what()});
            ok = false;
        } catch (const std::exception &e) {
            // a fault of the front end itself: reported, never a crash
            diags.push_back({Diagnostic::Severity::error, {s.name, 0, 0}, std::string("internal error: ") + e.what()});
            ok = false;
        }
    }
    // Returns before `model` is reset, so a parse failure leaves the caller's old content in
    // place.
    if (!ok) return false;
    model = Model{};
    try {
        // Errors come back as a list or as an exception; both end up in `diags`.
        const std::vector<front::Error> errors = front::resolve(modules, model);
        for (const front::Error &e : errors) diags.push_back({Diagnostic::Severity::error, e.where, e.what()});
        if (!errors.empty()) return false;
    } catch (const front::Error &e) {
        diags.push_back({Diagnostic::Severity::error, e.where, e.what()});
        return false;
    } catch (const std::exception &e) {
        diags.push_back({Diagnostic::Severity::error,
                         {sources.empty() ? "" : sources.front().name, 0, 0},
                         std::string("internal error: ") + e.what()});
        return false;
    }
    return true;
}

bool load_files(const std::vector<std::string> &paths, Model &model, std::vector<Diagnostic> &diags) {
    std::vector<Source> sources;
    for (const std::string &p : paths) {
        std::ifstream in(p, std::ios::binary);
        if (!in) {
            diags.push_back({Diagnostic::Severity::error, {p, 0, 0}, "cannot read the file"});
            // One unreadable path ends the load before anything is parsed.
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        sources.push_back({p, text.str()});
    }
    return load(sources, model, diags);
}

}  // namespace asn1gen
