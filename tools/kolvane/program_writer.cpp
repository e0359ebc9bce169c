#include "tools/kolvane/program_writer.h"

#include <cstdio>

#include "platform/bstr.h"
#include "tools/kolvane/report.h"

namespace kolvane::tools {

namespace {

using platform::Bstr;

std::string Num(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The hint for a failing generation operation, where something better than the
// general meaning of the HRESULT can be said.
std::string HintFor(std::string_view operation, HRESULT hr) {
  if (hr == E_FAIL && (operation.starts_with("MoveTable")))
    return "the angle cannot be brought within the rotary table's limits (MinWLimit/MaxWLimit for table 1, "
           "MinVLimit/MaxVLimit for table 2); check the plan's angle and the machine's limits";
  return {};
}

void CheckStep(HRESULT hr, const std::string& where, const std::string& operation) {
  if (FAILED(hr)) {
    throw Failure(kExitOperationFailed,
                  CallFailureMessage(where.empty() ? operation : where + ": " + operation, hr, HintFor(operation, hr)));
  }
}

}  // namespace

ProgramWriter::ProgramWriter(IDefaults* controller) : defaults_(controller) {
  Check(controller->QueryInterface(IID_IGenerate, generate_.out_void()), "QueryInterface(IGenerate)");
  Check(controller->QueryInterface(IID_IGenerate2, generate2_.out_void()), "QueryInterface(IGenerate2)");
}

void ProgramWriter::Append(std::u16string& program, std::u16string_view piece) {
  if (piece.empty()) return;
  std::u16string block(piece);
  if (block.back() != u'\n' && block.back() != u'\r') block += u"\r\n";
  Bstr line(block);
  Bstr converted;
  Check(generate_->UpdateLineTerminator(line.get(), converted.out()), "UpdateLineTerminator");
  program += converted.view();
}

std::u16string ProgramWriter::Write(const Plan& plan, std::vector<size_t>* stepStarts) {
  std::u16string program;
  Bstr text;

  Bstr number(plan.number), comment(plan.comment), name(plan.name);
  CheckStep(generate_->ProgramHeader(number.get(), comment.get(), text.out()), "", "ProgramHeader");
  Append(program, text.view());
  CheckStep(generate_->ProgramName(name.get(), text.out()), "", "ProgramName");
  Append(program, text.view());
  CheckStep(generate2_->get_ProgramStartString(text.out()), "", "ProgramStartString");
  Append(program, text.view());
  CheckStep(generate2_->get_LoadProbeString(text.out()), "", "LoadProbeString");
  Append(program, text.view());
  CheckStep(generate2_->get_EnableProbeString(text.out()), "", "EnableProbeString");
  Append(program, text.view());

  for (size_t i = 0; i < plan.steps.size(); ++i) {
    if (stepStarts != nullptr) stepStarts->push_back(program.size());
    WriteStep(program, plan.steps[i],
              "step " + std::to_string(i + 1) + " (\"" + std::string(StepOpName(plan.steps[i])) + "\")");
  }
  if (stepStarts != nullptr) stepStarts->push_back(program.size());

  CheckStep(defaults_->DefaultExecuteEnd(text.out()), "", "DefaultExecuteEnd");
  Append(program, text.view());
  CheckStep(defaults_->DefaultEndProgram(text.out()), "", "DefaultEndProgram");
  Append(program, text.view());
  CheckStep(defaults_->DefaultProgramFinish(text.out()), "", "DefaultProgramFinish");
  Append(program, text.view());
  return program;
}

void ProgramWriter::WriteStep(std::u16string& program, const Step& step, const std::string& where) {
  Bstr text;
  HRESULT hr = S_OK;
  std::string operation;
  if (const auto* s = std::get_if<MoveStep>(&step)) {
    operation = "MoveTo";
    hr = generate_->MoveTo(s->to.x, s->to.y, s->to.z, s->feed, s->isProtected ? 1 : 0, text.out());
  } else if (const auto* s = std::get_if<MeasureStep>(&step)) {
    const Vec3& p = s->at;
    const Vec3& d = s->direction;
    if (s->kind == MeasureKind::kEdgeSurface) {
      operation = "MeasureEdgeSurface";
      hr = generate2_->MeasureEdgeSurface(p.x, p.y, p.z, d.x, d.y, d.z, s->feed, s->prehit, s->retract,
                                          s->MeasType(), text.out());
    } else if (s->kind == MeasureKind::kEdge) {
      operation = "MeasureEdge";
      hr = generate2_->MeasureEdge(p.x, p.y, p.z, d.x, d.y, d.z, s->feed, s->prehit, s->retract, s->MeasType(),
                                   text.out());
    } else {
      operation = "Measure";
      hr = generate_->Measure(p.x, p.y, p.z, d.x, d.y, d.z, s->feed, s->prehit, s->retract, s->MeasType(),
                              text.out());
    }
  } else if (const auto* s = std::get_if<ArcStep>(&step)) {
    operation = "CircularMove";
    double start[3] = {s->start.x, s->start.y, s->start.z};
    double center[3] = {s->center.x, s->center.y, s->center.z};
    double end[3] = {s->end.x, s->end.y, s->end.z};
    hr = generate_->CircularMove(3, start, center, end, s->PlaneDirection(), s->feed, text.out());
  } else if (const auto* s = std::get_if<TableStep>(&step)) {
    if (s->table == 1) {
      operation = "MoveTable(" + Num(s->angle) + ", " + Num(s->feed) + ")";
      hr = generate_->MoveTable(s->angle, s->feed, text.out());
    } else {
      operation = "MoveTables(" + Num(s->angle) + ", " + Num(s->feed) + ", 1)";
      hr = generate_->MoveTables(s->angle, s->feed, 1, text.out());
    }
  } else if (const auto* s = std::get_if<WristStep>(&step)) {
    operation = "MoveWrist";
    hr = generate_->MoveWrist(s->a, s->b, text.out());
  } else if (const auto* s = std::get_if<StorePointStep>(&step)) {
    operation = "OutputStoredPointBC";
    hr = generate_->OutputStoredPointBC(s->high, s->low, s->index, text.out());
  } else if (const auto* s = std::get_if<EvaluateStep>(&step)) {
    operation = "Evaluate";
    hr = generate_->Evaluate(s->high, s->low, text.out());
  } else if (const auto* s = std::get_if<AlignStep>(&step)) {
    operation = "AlignmentID";
    hr = generate_->AlignmentID(s->high, s->low, text.out());
  } else if (const auto* s = std::get_if<PromptStep>(&step)) {
    operation = "PromptTraceField";
    Bstr prompt(s->text);
    hr = generate_->PromptTraceField(prompt.get(), s->high, s->low, text.out());
  } else if (const auto* s = std::get_if<SetVariableStep>(&step)) {
    operation = "SetLocalVariable";
    hr = generate_->SetLocalVariable(s->variable, s->value, text.out());
  } else if (const auto* s = std::get_if<IncrementVariableStep>(&step)) {
    operation = "IncrLocalVariable";
    hr = generate_->IncrLocalVariable(s->variable, text.out());
  } else if (const auto* s = std::get_if<WaitVariableZeroStep>(&step)) {
    operation = "WaitLocalVariableZero";
    hr = generate_->WaitLocalVariableZero(s->variable, text.out());
  } else if (const auto* s = std::get_if<CommentStep>(&step)) {
    operation = "Comment";
    Bstr comment(s->text);
    hr = generate_->Comment(comment.get(), text.out());
  } else if (const auto* s = std::get_if<ProbeRadiusStep>(&step)) {
    operation = "ProbeRadiusID";
    Bstr probe(s->probe), tip(s->tip);
    hr = generate_->ProbeRadiusID(probe.get(), tip.get(), text.out());
  }
  CheckStep(hr, where, operation);
  Append(program, text.view());
}

}  // namespace kolvane::tools
