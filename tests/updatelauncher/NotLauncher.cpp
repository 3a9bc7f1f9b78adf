// A shared library that loads but is not the launcher: it exports something else.
extern "C" __attribute__((visibility("default"))) int NotTheLauncher() { return 0; }
