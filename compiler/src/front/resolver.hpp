// resolver.hpp - from parsed modules to the model: references followed across modules,
// parameterized types instantiated, constraints reduced to effective numbers, tags and
// component orders computed, values resolved against their types.
#ifndef ASN1GEN_FRONT_RESOLVER_HPP
#define ASN1GEN_FRONT_RESOLVER_HPP

#include <vector>

#include "front/ast.hpp"
#include "model.hpp"

namespace asn1gen::front {

// Fills `model` from `modules`. Returns the faults found, in order (an assignment that depends
// on a faulty one adds none of its own); `model` is complete only when there is none. A fault of
// the input as a whole (a module defined twice, a missing module) is thrown as an Error.
std::vector<Error> resolve(const std::vector<ModuleNode> &modules, Model &model);

}  // namespace asn1gen::front

#endif
