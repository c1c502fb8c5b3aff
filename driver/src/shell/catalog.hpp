// The item catalog: the names of every kind in registration order, each list the names of its
// kind's table rows (a family row names all its members). The Init operations register them in
// this order; the dispatchers look names up among them.
#pragma once

#include "collections/array_table.hpp"
#include "collections/collection_table.hpp"
#include "commands/command_table.hpp"
#include "menus/menu_table.hpp"
#include "methods/method_table.hpp"
#include "relations/relation_table.hpp"
#include "variables/variable_table.hpp"

namespace qvsmrw::catalog {

using Variables = VariableNames;
using Commands = CommandNames;
using Menus = MenuNames;
using Methods = MethodNames;
// Unit relations (kind 6) are registered first, then refresh relations (kind 5).
using UnitRelations = UnitRelationNames;
using RefreshRelations = RefreshRelationNames;
using Arrays = ArrayNames;
using Collections = CollectionNames;

}  // namespace qvsmrw::catalog
