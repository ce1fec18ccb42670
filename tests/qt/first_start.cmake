# The real program's first start for a user: run from a folder without a
# Quillbay.ini, it keeps its settings in $XDG_CONFIG_HOME/quillbay, which it
# creates; given a --folder it cannot make, it says so, starts all the same
# and saves nothing. The bar closes itself after taking its screenshot.
string(RANDOM LENGTH 10 suffix)
set(root /tmp/quillbay-first-start-${suffix})
file(MAKE_DIRECTORY ${root}/bin ${root}/home ${root}/run)
file(CHMOD ${root}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY ${PROGRAM} DESTINATION ${root}/bin)
file(WRITE ${root}/file "not a folder")
get_filename_component(name ${PROGRAM} NAME)
set(run ${CMAKE_COMMAND} -E env --unset=TEMP --unset=DISPLAY --unset=WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen
    HOME=${root}/home XDG_CONFIG_HOME=${root}/config XDG_RUNTIME_DIR=${root}/run ${root}/bin/${name})

function(fail message)
  file(REMOVE_RECURSE ${root})
  message(FATAL_ERROR "${message}")
endfunction()

execute_process(COMMAND ${run} --screenshot ${root}/bar.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS ${root}/config/quillbay/Quillbay.ini OR NOT EXISTS ${root}/bar.png)
  fail("the first start did not save into ${root}/config/quillbay (${status}):\n${err}")
endif()
if(EXISTS ${root}/bin/Quillbay.ini OR EXISTS ${root}/home/.config)
  fail("the first start saved beside the program or in HOME")
endif()

execute_process(COMMAND ${run} --folder ${root}/file/bar --screenshot ${root}/unsaved.png
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS ${root}/unsaved.png)
  fail("the bar did not start with a folder it cannot make (${status}):\n${err}")
endif()
if(NOT err MATCHES "quillbay: cannot create the folder ${root}/file/bar \\(Not a directory\\); the bar starts, but saves nothing\n")
  fail("no clear message for a folder it cannot make:\n${err}")
endif()
file(GLOB_RECURSE saved ${root}/*.ini)
if(NOT saved STREQUAL "${root}/config/quillbay/Quillbay.ini")
  fail("a bar that cannot save wrote ${saved}")
endif()
file(REMOVE_RECURSE ${root})
