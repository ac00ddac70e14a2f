# The order in which the folders of toolkit/solver stack, from the bottom: a folder may use only
# itself and the folders before it, "." standing for the files at the top of solver/ (the Solver
# itself). Read by the include check and the symbol check of the solver's folders.
set(QEL_SOLVER_STACK nodes bonds groups features autoconstraint configure . operations)

# The place in the stack of a path under solver/ ("x/file" or "file"); -1 when it has none.
function(solver_rank path out)
  set(_folder .)
  if(path MATCHES "^([^/]+)/")
    set(_folder ${CMAKE_MATCH_1})
  endif()
  list(FIND QEL_SOLVER_STACK ${_folder} _rank)
  set(${out} ${_rank} PARENT_SCOPE)
endfunction()
