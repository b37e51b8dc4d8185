// fontconfig keeps its configuration, once loaded, where the leak checker
// cannot see it until FcFini at exit; the checks libFuzzer makes between
// inputs would report it as lost after the first text is drawn.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
