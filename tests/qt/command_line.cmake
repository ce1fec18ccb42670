# The quillbay program's command line, with no display at all: --version and
# --help answer without reaching a window system, and an unknown option gets
# the usage line on standard error and status 2.
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)

function(expect what actual wanted)
  if(NOT "${actual}" STREQUAL "${wanted}")
    message(SEND_ERROR "${what}: got\n[${actual}]\nwanted\n[${wanted}]")
  endif()
endfunction()

execute_process(COMMAND ${no_display} ${PROGRAM} --version
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
expect("--version status" "${status}" "0")
expect("--version output" "${out}" "Ostra Quillbay ${VERSION}\n")
expect("--version errors" "${err}" "")

execute_process(COMMAND ${no_display} ${PROGRAM} --help
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
expect("--help status" "${status}" "0")
if(NOT out MATCHES "\n  --folder DIR   keep the settings file")
  message(SEND_ERROR "--help does not tell of --folder:\n${out}")
endif()

foreach(bad --frobnicate -x)
  execute_process(COMMAND ${no_display} ${PROGRAM} --folder /tmp ${bad}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  expect("${bad} status" "${status}" "2")
  expect("${bad} output" "${out}" "")
  expect("${bad} errors" "${err}"
         "quillbay: unknown option '${bad}'\nUsage: quillbay [--folder DIR] [--help] [--version]\n")
endforeach()

# In the user's language: the pseudo-language brackets the fault and the
# usage line, and keeps the option as typed.
execute_process(COMMAND ${no_display} LANGUAGE=qps ${PROGRAM} --frobnicate
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
expect("translated --frobnicate status" "${status}" "2")
if(NOT err MATCHES "^quillbay: \\[[^\n]*'--frobnicate'[^\n]*\\]\n\\[")
  message(SEND_ERROR "the fault is not in the user's language:\n${err}")
endif()
