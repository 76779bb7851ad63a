// A shared object that is no module: it has no acrxEntryPoint.
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 1; }
