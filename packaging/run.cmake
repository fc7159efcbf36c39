# The packaging checks' one way of running a command: it stops with the command's output when
# the command fails, and otherwise leaves its standard output, stripped, in `out`. With QUIET,
# any output at all counts as failing (desktop-file-validate exits 0 after warnings and hints).
function(run)
  cmake_parse_arguments(PARSE_ARGV 0 arg "QUIET" "" "")
  execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} RESULT_VARIABLE status
                  OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT status EQUAL 0 OR (arg_QUIET AND NOT "${stdout}${stderr}" STREQUAL ""))
    string(REPLACE ";" " " command "${arg_UNPARSED_ARGUMENTS}")
    message(FATAL_ERROR "${command} failed (${status}):\n${stdout}${stderr}")
  endif()
  string(STRIP "${stdout}" stdout)
  set(out "${stdout}" PARENT_SCOPE)
endfunction()
