// Default options of the sanitizer runtimes, linked into every program of a
// TARVIK_SANITIZE or TARVIK_FUZZ build. The environment (ASAN_OPTIONS, ...)
// still overrides them.

extern "C" {

const char* __asan_default_options()
{
    // Programs started by tests (tarvik-cli, tarvik-sim) inherit the same.
    return "detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
           ":abort_on_error=0:halt_on_error=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_options()
{
    return "suppressions=" TARVIK_LSAN_SUPPRESSIONS;
}

} // extern "C"
