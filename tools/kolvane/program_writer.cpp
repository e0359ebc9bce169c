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

// The step is named only when the operation failed: "step 13 ("table")".
void CheckStep(HRESULT hr, const Step* step, size_t number, std::string_view operation) {
  if (SUCCEEDED(hr)) return;
  const std::string where =
      step == nullptr ? std::string(operation)
                      : "step " + std::to_string(number) + " (\"" + std::string(StepOpName(*step)) + "\"): " + std::string(operation);
  throw Failure(kExitOperationFailed, CallFailureMessage(where, hr, HintFor(operation, hr)));
}

}  // namespace

ProgramWriter::ProgramWriter(IDefaults* controller) : defaults_(controller) {
  Check(controller->QueryInterface(IID_IGenerate, generate_.out_void()), "QueryInterface(IGenerate)");
  Check(controller->QueryInterface(IID_IGenerate2, generate2_.out_void()), "QueryInterface(IGenerate2)");
}

void ProgramWriter::Append(Bstr& text, const Output& out) {
  const std::u16string_view piece = text.view();
  if (piece.empty()) return;
  Bstr converted;
  if (piece.back() != u'\n' && piece.back() != u'\r') {
    scratch_.assign(piece);
    scratch_ += u"\r\n";
    Bstr line(scratch_);
    Check(generate_->UpdateLineTerminator(line.get(), converted.out()), "UpdateLineTerminator");
  } else {
    Check(generate_->UpdateLineTerminator(text.get(), converted.out()), "UpdateLineTerminator");
  }
  out(converted.view());
}

void ProgramWriter::WriteStart(const Plan& head, const Output& out) {
  Bstr text;
  Bstr number(head.number), comment(head.comment), name(head.name);
  CheckStep(generate_->ProgramHeader(number.get(), comment.get(), text.out()), nullptr, 0, "ProgramHeader");
  Append(text, out);
  CheckStep(generate_->ProgramName(name.get(), text.out()), nullptr, 0, "ProgramName");
  Append(text, out);
  CheckStep(generate2_->get_ProgramStartString(text.out()), nullptr, 0, "ProgramStartString");
  Append(text, out);
  CheckStep(generate2_->get_LoadProbeString(text.out()), nullptr, 0, "LoadProbeString");
  Append(text, out);
  CheckStep(generate2_->get_EnableProbeString(text.out()), nullptr, 0, "EnableProbeString");
  Append(text, out);
}

void ProgramWriter::WriteEnd(const Output& out) {
  Bstr text;
  CheckStep(defaults_->DefaultExecuteEnd(text.out()), nullptr, 0, "DefaultExecuteEnd");
  Append(text, out);
  CheckStep(defaults_->DefaultEndProgram(text.out()), nullptr, 0, "DefaultEndProgram");
  Append(text, out);
  CheckStep(defaults_->DefaultProgramFinish(text.out()), nullptr, 0, "DefaultProgramFinish");
  Append(text, out);
}

void ProgramWriter::Write(const Plan& plan, const Output& out) {
  WriteStart(plan, out);
  for (size_t i = 0; i < plan.steps.size(); ++i) WriteStep(plan.steps[i], i + 1, out);
  WriteEnd(out);
}

std::u16string ProgramWriter::Write(const Plan& plan, std::vector<size_t>* stepStarts) {
  std::u16string program;
  const Output append = [&](std::u16string_view block) { program += block; };
  WriteStart(plan, append);
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    if (stepStarts != nullptr) stepStarts->push_back(program.size());
    WriteStep(plan.steps[i], i + 1, append);
  }
  if (stepStarts != nullptr) stepStarts->push_back(program.size());
  WriteEnd(append);
  return program;
}

void ProgramWriter::WriteStep(const Step& step, size_t number, const Output& out) {
  Bstr text;
  HRESULT hr = S_OK;
  const char* operation = "";
  std::string tableOperation;  // names its numbers, for the hint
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
      hr = generate_->MoveTable(s->angle, s->feed, text.out());
      if (FAILED(hr)) tableOperation = "MoveTable(" + Num(s->angle) + ", " + Num(s->feed) + ")";
    } else {
      hr = generate_->MoveTables(s->angle, s->feed, 1, text.out());
      if (FAILED(hr)) tableOperation = "MoveTables(" + Num(s->angle) + ", " + Num(s->feed) + ", 1)";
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
  CheckStep(hr, &step, number, tableOperation.empty() ? std::string_view(operation) : tableOperation);
  Append(text, out);
}

}  // namespace kolvane::tools
