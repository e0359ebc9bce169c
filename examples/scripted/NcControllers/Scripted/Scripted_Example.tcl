# An example dialect for the scripted controller: a simple control that takes the
# numbers as the library hands them over (six decimals), comments in parentheses
# and result records printed by WRITE. Save it as Scripted_<MachineName>.tcl.
#
# Texts from the host arrive on one line: a comment has its line breaks made
# blanks, a name or prompt holding a line break is refused before the script is
# called. What the text may hold within the line is this dialect's business: a
# comment in parentheses must not close early, so Comment maps the parentheses.
# Procedures it does not define answer nothing (no proposal).
proc unknown {name args} { return {} }

proc CommentText {text} { return [string map {( [ ) ]} $text] }

proc ProgramHeader {name comment vb sb mb} { return "$name ([CommentText $comment])\r\n" }
proc ProgramName {code id units name} { return "(PROGRAM [CommentText $name])\r\n" }
proc Comment {text} { return "([CommentText $text])\r\n" }
proc GetProgramStartString {s} { return $s }
proc GetLoadProbeString {s} { return $s }
proc GetEnableProbeString {s} { return $s }
proc MoveTo {x y z f p} { return "G01X${x}Y${y}Z${z}F${f}\r\n" }
proc Measure {x y z dx dy dz f prehit retract type util} {
  return "G31X${x}Y${y}Z${z}I${dx}J${dy}K${dz}F${f}\r\n"
}
proc OutputStoredPointBc {code id high low index l r t1 t2} {
  return "WRITE $code*$id*$high*$low*$index*X*Y*Z\r\n"
}
proc Evaluate {code id high low} { return "WRITE $code*$id*$high*$low\r\n" }
proc PromptTraceField {code id high low prompt} { return "WRITE $code*$id*$high*$low*$prompt\r\n" }
proc DefaultExecuteEnd {a b id} { return "WRITE $a*$id\r\nWRITE $b*$id\r\n" }
proc DefaultEndProgram {off end} { return "$off\r\nM30\r\n" }
