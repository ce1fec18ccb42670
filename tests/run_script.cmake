# Runs one headless script and compares its transcript with the expected one.
# The program folder is a fresh temporary folder; its path is written as
# <folder> in the expected transcript.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(expected_file ${dir}/${name}.expected)
string(RANDOM LENGTH 10 suffix)
set(folder /tmp/quillbay-script-${name}-${suffix})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${DRIVER} --folder ${folder} ${SCRIPT}
  OUTPUT_VARIABLE transcript ERROR_VARIABLE errors RESULT_VARIABLE status)
file(REMOVE_RECURSE ${folder})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "quillbay-headless failed (${status}):\n${errors}\n${transcript}")
endif()
if(WINDOWS)
  # Under Wine the folder is the same one, seen through drive Z:, and the
  # transcript writes each of its backslashes doubled. Paths in it separate
  # with backslashes; they are compared as Linux writes them.
  string(REPLACE "/" "\\\\" windows_folder "Z:${folder}")
  string(REPLACE "${windows_folder}" "<folder>" transcript "${transcript}")
  set(before "")
  while(NOT before STREQUAL transcript)
    set(before "${transcript}")
    string(REGEX REPLACE "(<folder>[^\"\n]*)\\\\\\\\" "\\1/" transcript "${transcript}")
  endwhile()
endif()
string(REPLACE "${folder}" "<folder>" transcript "${transcript}")
file(READ ${expected_file} expected)
if(NOT transcript STREQUAL expected)
  file(WRITE ${dir}/${name}.actual "${transcript}")
  message(FATAL_ERROR "transcript differs from ${name}.expected; written to ${name}.actual")
endif()
