// A script host that lacks two of the eight functions the plug-ins import: each that it has does nothing.
extern "C" void DoNothing() {}
