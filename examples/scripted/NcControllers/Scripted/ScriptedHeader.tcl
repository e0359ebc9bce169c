# The header script of the scripted dialect: the library calls every procedure of
# the machine's script through tclx, with the procedure's name and its argument
# words, and takes the answer from the global tclResult.
proc tclx {name args} {
  global tclResult
  set tclResult [eval [linsert $args 0 $name]]
  return
}
