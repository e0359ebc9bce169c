// One block (line) of a part program as the interpreter runs it, parsed once when
// the program text is loaded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "simulation/expression.h"

namespace kolvane::simulation {

// An address word: the letter and its value (a number, #n, #[expr] or [expr]).
struct Word {
  char letter = 0;
  Expression value;
};

// A piece of a DPRNT statement: literal text (each "*" already a blank), or a
// variable printed with `whole` digits before the point and `fraction` after.
struct PrintPiece {
  std::string text;
  bool isVariable = false;
  Expression variable;  // the variable's value
  int whole = 0, fraction = 0;
};

enum class BlockKind {
  kEmpty,         // nothing to do (a label, a comment, a blank line, "%")
  kProgramStart,  // "O1234": the start of a program
  kWords,         // address words: motion, G65, M98, M30, ...
  kAssign,        // #n = expr
  kIfGoto,        // IF[cond] GOTO n
  kIfThen,        // IF[cond] THEN #n = expr
  kGoto,          // GOTO n
  kWhile,         // WHILE[cond] DOm
  kEnd,           // ENDm
  kPrint,         // DPRNT[...]
  kPortOpen,      // POPEN
  kPortClose,     // PCLOS
  kInvalid,       // a block that cannot be read; running it stops with `problem`
};

struct Block {
  size_t line = 0;      // line of the text, from 1
  std::string text;     // the line as written (without its line end)
  std::string comment;  // the text of the block's comments, for #3000 messages
  int label = -1;       // the N number, -1 without one
  int program = 0;      // kProgramStart: the O number
  BlockKind kind = BlockKind::kEmpty;
  std::string problem;  // kInvalid: what is wrong
  int alarm = 0;        // kInvalid: the control's alarm for it; 0: an error of the program

  std::vector<Word> words;   // kWords
  Expression target;         // kAssign, kIfThen: the number of the variable assigned
  Expression value;          // kAssign, kIfThen: the value
  Expression condition;      // kIfGoto, kIfThen, kWhile
  Expression jump;           // kIfGoto, kGoto: the label
  int loop = 0;              // kWhile, kEnd: m of DOm / ENDm
  size_t partner = 0;        // kWhile: index of its ENDm; kEnd: index of its WHILE
  std::vector<PrintPiece> print;  // kPrint
};

}  // namespace kolvane::simulation
