# The tests of the Windows build, run under Wine (the toolchain's emulator).
# GoogleTest is built from Debian's source package with the same compiler.
set(QUILLBAY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
# Its own code is not held to our warnings.
get_directory_property(quillbay_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${QUILLBAY_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${quillbay_compile_options}")

file(GLOB UNIT_TEST_SOURCES CONFIGURE_DEPENDS unit/*.cpp behaviour/*.cpp)
# Left out, as inherently POSIX:
# - tests of the Linux host's own services (D-Bus, GLib, desktop entries, the
#   sound server, spawned processes, the Linux program folder, eject and
#   session requests over a private D-Bus, the desktop's installed
#   applications and its start-up notices):
set(POSIX_ONLY_TESTS
  unit/command_line_test.cpp unit/desktop_entry_test.cpp unit/installed_apps_test.cpp
  unit/late_sound_server_test.cpp unit/posix_clock_test.cpp unit/posix_drives_test.cpp
  unit/posix_eject_test.cpp unit/posix_entry_start_test.cpp unit/posix_files_test.cpp unit/posix_session_test.cpp
  unit/posix_shell_test.cpp unit/posix_sound_test.cpp unit/posix_start_test.cpp
  unit/posix_startup_notice_test.cpp unit/program_folder_test.cpp)
# - tests built on POSIX calls: the crash test and the hand-edit test start
#   and kill the bar with posix_spawn and signals; the profile, recovery and
#   broken-file tests set nanosecond file times (utimensat), make FIFOs and
#   symbolic links (to devices too),
#   and limit file sizes (setrlimit). Their Windows counterparts are the
#   win32_files and win32_text tests.
list(APPEND POSIX_ONLY_TESTS
  behaviour/broken_file_test.cpp behaviour/crash_test.cpp behaviour/hand_edited_test.cpp
  behaviour/recovery_test.cpp
  unit/profile_cache_test.cpp unit/profile_guard_test.cpp unit/profile_test.cpp)
# The catalog tests read the compiled catalogs from the Linux build's locale
# folder; those quillbay.exe carries are checked by win32_catalog_test.
list(APPEND POSIX_ONLY_TESTS unit/catalog_test.cpp)
# The file-fault tests (faults/) are not built at all: they preload a library
# into the bar that replaces the C library's file calls, which Windows has no
# way to do.
foreach(test_source ${POSIX_ONLY_TESTS})
  list(REMOVE_ITEM UNIT_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${test_source})
endforeach()
add_executable(quillbay-tests ${UNIT_TEST_SOURCES})
target_include_directories(quillbay-tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(quillbay-tests PRIVATE quillbay_headless gtest gmock gtest_main)
target_compile_definitions(quillbay-tests PRIVATE
  QUILLBAY_TEST_SCRIPTS="${CMAKE_CURRENT_SOURCE_DIR}/scripts"
  QUILLBAY_HEADLESS="$<TARGET_FILE:quillbay-headless>")
add_dependencies(quillbay-tests quillbay-headless)
# Cases left out here, for what only Linux' rules give (the Windows rule is
# checked by the cases named):
# desktop entries as shortcuts (where they are documents, by Launch.ClickPaths
# and Adding.NamesOfTheNewButtons); a settings file in UTF-8 without a byte
# order mark (one in the code page, by Win32TextTest.AFileInTheCodePageSavesByteForByte).
set(LINUX_PATH_FORM_CASES
  HeadlessHost.DesktopEntriesAreReadAsShortcutsAndRecorded Adding.ADesktopEntrysNameGoesOnOneLine
  Captions.ALargeButtonShowsTheFirstNineCharactersOfItsText)
list(JOIN LINUX_PATH_FORM_CASES ":" left_out)
# Suites whose names end in "OnDisplay" open windows: they run apart, on the
# virtual display that tools/test-windows.sh gives the label windows-display.
string(APPEND left_out ":*OnDisplay.*")

# One process for the whole binary: starting Wine once per test case would
# cost more than the tests.
add_test(NAME windows.unit COMMAND quillbay-tests --gtest_filter=-${left_out})
set_tests_properties(windows.unit PROPERTIES TIMEOUT 600)
add_test(NAME windows.display COMMAND quillbay-tests --gtest_filter=*OnDisplay.*)
set_tests_properties(windows.display PROPERTIES TIMEOUT 300 LABELS windows-display RESOURCE_LOCK windows-foreground)

# Small programs the tests of the Windows services start.
add_executable(quillbay-show-arguments win32/show_arguments.cpp)
target_link_options(quillbay-show-arguments PRIVATE -municode)
add_executable(quillbay-instance-probe win32/instance_probe.cpp)
target_link_libraries(quillbay-instance-probe PRIVATE quillbay_host)
add_dependencies(quillbay-tests quillbay-show-arguments quillbay-instance-probe)
target_compile_definitions(quillbay-tests PRIVATE
  QUILLBAY_SHOW_ARGUMENTS="$<TARGET_FILE:quillbay-show-arguments>"
  QUILLBAY_INSTANCE_PROBE="$<TARGET_FILE:quillbay-instance-probe>")

# Script tests: the same scripts and transcripts as on Linux.
file(GLOB SCRIPT_TESTS CONFIGURE_DEPENDS scripts/*.qbs)
foreach(script ${SCRIPT_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME windows.script.${name}
    COMMAND ${CMAKE_COMMAND} "-DDRIVER=${CMAKE_CROSSCOMPILING_EMULATOR};$<TARGET_FILE:quillbay-headless>"
            -DWINDOWS=ON -DSCRIPT=${script} -P ${CMAKE_CURRENT_SOURCE_DIR}/run_script.cmake)
endforeach()

# The Win32 face: the bar in real windows under Wine, clicked with xdotool on
# the virtual display that the tests labelled windows-display get.
# They carry the program's icon as quillbay.exe does.
configure_file(win32/face/program_icon.rc.in ${CMAKE_CURRENT_BINARY_DIR}/program_icon.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/program_icon.rc PROPERTIES OBJECT_DEPENDS ${QUILLBAY_ICON})
add_executable(quillbay-face-tests win32/face/windows_test.cpp win32/face/input_test.cpp
  win32/face/accessible_test.cpp win32/face/accessible_groups_test.cpp win32/face/icon_test.cpp
  win32/face/startup_test.cpp win32/face/dpi_test.cpp win32/face/language_test.cpp win32/face/caption_fit_test.cpp
  win32/face/code_page_test.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/program_icon.rc)
add_dependencies(quillbay-face-tests quillbay_icon)
target_include_directories(quillbay-face-tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The tests ask the screen reader's questions themselves.
target_link_libraries(quillbay-face-tests PRIVATE quillbay_headless gtest gtest_main oleacc oleaut32)
target_compile_definitions(quillbay-face-tests PRIVATE
  QUILLBAY_SHOW_ARGUMENTS="$<TARGET_FILE:quillbay-show-arguments>")
add_dependencies(quillbay-face-tests quillbay-show-arguments)
add_test(NAME windows.face COMMAND quillbay-face-tests
  --gtest_filter=-BarAtEachDpi.*:BarAtTheSystemDpi.*:UsersLanguageBar.*:PseudoLanguageBar.*:GermanBar.*:PseudoLanguageCaptions.*:GermanCaptions.*:AnyCodePageBar.*)
# Real clicks move the one pointer of the display: nothing else runs meanwhile.
set_tests_properties(windows.face PROPERTIES LABELS windows-display TIMEOUT 300 RUN_SERIAL TRUE)
# The bar in the pseudo-language, in German, and in Russian and Japanese on a
# code page that holds neither, each of its windows shown in
# turn: apart, for the time they take.
add_test(NAME windows.face.language COMMAND quillbay-face-tests
  --gtest_filter=PseudoLanguageBar.*:GermanBar.*:PseudoLanguageCaptions.*:GermanCaptions.*:AnyCodePageBar.*)
set_tests_properties(windows.face.language PROPERTIES LABELS windows-display TIMEOUT 300 RUN_SERIAL TRUE)
# The bar at each dpi: BarAtEachDpi runs the BarAtTheSystemDpi cases in a
# process of its own for each, with the user's dpi set meanwhile, which every
# Wine program started then would take: nothing else runs meanwhile.
add_test(NAME windows.face.dpi COMMAND quillbay-face-tests --gtest_filter=BarAtEachDpi.*)
set_tests_properties(windows.face.dpi PROPERTIES LABELS windows-display TIMEOUT 300 RUN_SERIAL TRUE)
# The bar in Russian and in Japanese, each with its own code page.
foreach(locale ru_RU ja_JP)
  add_test(NAME windows.face.${locale}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/language.sh $<TARGET_FILE:quillbay-face-tests> ${locale})
  set_tests_properties(windows.face.${locale} PROPERTIES LABELS windows-display TIMEOUT 300 SKIP_RETURN_CODE 77
                       RUN_SERIAL TRUE)
endforeach()

# The parts around the Win32 face: dialogs, icons, the tray, the file watcher
# and file drops. They open windows, so they run on a display.
file(GLOB WIN32_SHELL_TEST_SOURCES CONFIGURE_DEPENDS win32/shell/*_test.cpp)
add_executable(quillbay-win32-shell-tests ${WIN32_SHELL_TEST_SOURCES})
target_include_directories(quillbay-win32-shell-tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The dialogs tests ask the screen reader's questions themselves.
target_link_libraries(quillbay-win32-shell-tests PRIVATE quillbay_host gtest gtest_main oleacc oleaut32)
# Their dialogs take the foreground: tests that click on the display wait
# for the same lock.
add_test(NAME windows.shell COMMAND quillbay-win32-shell-tests)
set_tests_properties(windows.shell PROPERTIES TIMEOUT 300 LABELS windows-display RESOURCE_LOCK windows-foreground)

# quillbay.exe itself under Wine, driven from a script with real clicks.
add_executable(quillbay-window-probe win32/window_probe.cpp)
target_link_options(quillbay-window-probe PRIVATE -municode)
target_link_libraries(quillbay-window-probe PRIVATE version ole32 uuid psapi oleacc oleaut32)
add_test(NAME windows.program
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/bar_exe.sh $<TARGET_FILE:quillbay> $<TARGET_FILE:quillbay-window-probe>
          $<TARGET_FILE:quillbay-show-arguments>)
set_tests_properties(windows.program PROPERTIES LABELS windows-display TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# quillbay.exe under a read-only "Program Files", started from System32, in a
# Wine prefix of its own; a shortcut dropped and one chosen to add.
add_test(NAME windows.program_files
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/program_files.sh $<TARGET_FILE:quillbay> $<TARGET_FILE:quillbay-window-probe>
          $<TARGET_FILE:quillbay-show-arguments>)
set_tests_properties(windows.program_files PROPERTIES LABELS windows-display TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)

# The installer made from quillbay.exe, installed, upgraded and removed under
# Wine in a prefix of its own; the installed bar runs on the display.
add_test(NAME windows.installer
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/installer.sh $<TARGET_FILE:quillbay> $<TARGET_FILE:quillbay-window-probe>)
set_tests_properties(windows.installer PROPERTIES LABELS windows-display TIMEOUT 600 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
