// The kinds of measurement a dialect's programs can express. Most dialects write
// every kind of a plan; some controls measure only along one axis, or one axis and
// surfaces, and their controllers answer the other kinds with a failure (or, for
// the edge kinds, with text their control cannot run). A plan that asks such a
// machine for a kind it cannot express is refused before any text is written.
#pragma once

#include "machines/machine_definition.h"
#include "tools/kolvane/plan.h"

namespace kolvane::tools {

// Throws Failure(kExitBadPlan) naming the first measure step of the plan whose kind
// the machine's dialect cannot express, the dialect, and the kinds it can.
// source names the plan in the message (its file).
void RequirePlanExpressible(const Plan& plan, const machines::MachineDefinition& record, std::string_view source);
// The same for one step, number counted from 1 (a plan read step by step).
void RequireStepExpressible(const Step& step, size_t number, const machines::MachineDefinition& record,
                            std::string_view source);

}  // namespace kolvane::tools
