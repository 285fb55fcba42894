# Reliability checks: a long random play, faults in the flags folder, and repeated showings of
# the picker, whose leaks LeakSanitizer reports in the sanitizer build (make test-sanitize).

vel_add_test(tst_randomplay tst_randomplay.cpp testutil.h reliabilityutil.h)
add_dependencies(tst_randomplay flag_pictures)
vel_add_test(tst_flagfaults tst_flagfaults.cpp testutil.h reliabilityutil.h)
add_dependencies(tst_flagfaults flag_pictures)
vel_add_test(tst_showings tst_showings.cpp testutil.h reliabilityutil.h)
add_dependencies(tst_showings flag_pictures)

if(VELORA_SANITIZE)
  # Everything is several times slower under the sanitizers: fewer random actions there (the
  # normal build plays 20,000).
  set_property(TEST tst_randomplay APPEND PROPERTY ENVIRONMENT "VELORA_ACTIONS=5000")

  # Every test of this folder, also those registered after this file, runs with the sanitizers'
  # options: full stacks (Qt has no frame pointers, and the suppressions match frames below it),
  # and suppressions for what is found inside Qt and the system's libraries.
  set(vel_sanitizer_env
    "ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0:check_initialization_order=1:detect_stack_use_after_return=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  function(vel_sanitizer_environment)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(t IN LISTS tests)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT ${vel_sanitizer_env})
    endforeach()
  endfunction()
  cmake_language(DEFER CALL vel_sanitizer_environment)
endif()
