// resolver.hpp - from parsed modules to the model: references followed across modules,
// parameterized types instantiated, constraints reduced to effective numbers, tags and
// component orders computed, values resolved against their types.
#ifndef ASN1GEN_FRONT_RESOLVER_HPP
#define ASN1GEN_FRONT_RESOLVER_HPP

#include <vector>

#include "front/ast.hpp"
#include "model.hpp"

namespace asn1gen::front {

// Fills `model` from `modules`; throws Error at the first fault.
void resolve(const std::vector<ModuleNode> &modules, Model &model);

}  // namespace asn1gen::front

#endif
