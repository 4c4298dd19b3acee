// Leak reports of this binary leave out what the system's display libraries keep for the
// process's life (D-Bus connection data, Mesa's driver and compiler state): they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libGLX_mesa.so\n"
           "leak:libX11.so\n";
}
