#pragma once

#include <tansy/cli/program_leaf.h>

// The tool's operations, each with its options, completers and body.
namespace tool {

using tansy::v2::ProgramLeaf;

ProgramLeaf head();
ProgramLeaf get();

ProgramLeaf post();
ProgramLeaf put();
ProgramLeaf del();
ProgramLeaf log();

ProgramLeaf listen();
ProgramLeaf publish();

}  // namespace tool
