// Version 5 of our common controls library: loadable, but without the task dialog.
extern "C" __attribute__((visibility("default"))) int DllGetVersion() { return 5; }
