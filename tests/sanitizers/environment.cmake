# Read by ctest in a sanitizer build before it runs any test: what the
# sanitizers need to be told for the tests to find our faults and only ours.
# Options already set in the environment come last, so they win.

# max_free_fill_size: freed blocks are overwritten. Qt is not built with the
# sanitizers, so its code reading freed memory through a pointer or
# reference we kept goes unseen; with the block overwritten it crashes there
# at once instead of reading stale data that still looks right.
set(ENV{ASAN_OPTIONS} "max_free_fill_size=4096:$ENV{ASAN_OPTIONS}")

# The leaks of libraries below Qt that are not ours (see the file).
set(ENV{LSAN_OPTIONS} "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:$ENV{LSAN_OPTIONS}")

# Undefined behaviour in our code already stops the test
# (-fno-sanitize-recover); this says where it came from.
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:$ENV{UBSAN_OPTIONS}")
