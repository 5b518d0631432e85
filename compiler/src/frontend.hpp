// frontend.hpp - from ASN.1 module files to the resolved model (model.hpp): the lexer, the
// parser and the resolver behind one call. Shared by the compiler and the run-time tools.
#ifndef ASN1GEN_FRONTEND_HPP
#define ASN1GEN_FRONTEND_HPP

#include <string>
#include <vector>

#include "model.hpp"

namespace asn1gen {

// One message about the input: `file:line:column: error: text` when printed.
struct Diagnostic {
    enum class Severity : unsigned char { error, warning, note };
    Severity severity = Severity::error;
    Location where;
    std::string text;
};

// "file:line:column: error: text" (or warning/note).
std::string format(const Diagnostic &d);

// A source given by its contents (for tests); `name` is the file name used in messages.
struct Source {
    std::string name;
    std::string text;
};

// Parses and resolves the modules of `sources` (imports may name any module among them).
// Returns true and fills `model` when there is no error; errors and warnings are appended
// to `diags` in the order found, and on an error `model` holds no usable result.
bool load(const std::vector<Source> &sources, Model &model, std::vector<Diagnostic> &diags);

// The same for files on disk; a file that cannot be read is an error at line 0.
bool load_files(const std::vector<std::string> &paths, Model &model, std::vector<Diagnostic> &diags);

// A readable, deterministic text of the whole model: the modules, one line per type (kind,
// tag, constraints, components with their tags), the values and the value assignments.
std::string dump(const Model &model);

}  // namespace asn1gen

#endif
