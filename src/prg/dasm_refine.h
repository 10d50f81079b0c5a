// Second opinion on code and data: refinement sweeps, label marking, summary and cross reference.
#pragma once

#include <string>

#include "prg/dasm_build.h"

// The sweeps stop once they have counted more optimizations than this.
constexpr int dasm_max_optimizations = 255;

// Turns short code islands and runs of equal bytes into data until nothing changes;
// returns the number of optimizations counted.
int dasm_refine(dasm_build &build);

// Flags the targets of long branches, JSR and JMP, and the data bytes absolute instructions use.
void dasm_mark_labels(dasm_build &build);

// Appends the summary line and the cross reference of branch, call and jump targets.
void dasm_cross_reference(const dasm_build &build, int optimizations, std::string &out);
