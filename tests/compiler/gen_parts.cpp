// gen_parts.cpp - writes the header and the support and JER sections of generated modules
// (without the codecs), for the tests of those sections:
//   gen_parts OUTDIR --hand support     the hand-built model of hand_models.hpp
//   gen_parts OUTDIR SCHEMA...          modules read by the front end
// Each module M gives OUTDIR/M.h and OUTDIR/M_parts.cpp.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "hand_models.hpp"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::cerr << "usage: gen_parts OUTDIR (--hand support | SCHEMA...)\n";
        return 2;
    }
    const std::string dir = argv[1];
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    if (std::string(argv[2]) == "--hand") {
        model = hand::support_hand();
    } else {
        std::vector<std::string> files(argv + 2, argv + argc);
        if (!asn1gen::load_files(files, model, diags)) {
            for (const auto &d : diags) std::cerr << asn1gen::format(d) << "\n";
            return 1;
        }
    }
    const asn1gen::Options opts;
    const asn1gen::Names names(model, opts);
    if (!names.check(diags)) {
        for (const auto &d : diags) std::cerr << asn1gen::format(d) << "\n";
        return 1;
    }
    for (const asn1gen::Module &m : model.modules) {
        const std::string base = asn1gen::Names::ident(m.name);
        std::string header, impl = "// " + base + "_parts.cpp: support and JER sections of module " + m.name +
                                   "\n#include \"" + base + ".h\"\n\n#include <cstdint>\n#include <cstring>\n\n";
        asn1gen::emit_header(model, m, names, header);
        asn1gen::emit_support(model, m, names, impl);
        asn1gen::emit_jer(model, m, names, impl);
        std::ofstream(dir + "/" + base + ".h") << header;
        std::ofstream(dir + "/" + base + "_parts.cpp") << impl;
    }
    return 0;
}
