// The system's X, OpenGL and sound libraries keep allocations for the life
// of the process; the leak checker is told to leave those alone.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libX11\nleak:libxcb\nleak:libGLX\nleak:libGLdispatch\nleak:swrast_dri\n"
         "leak:libgallium\nleak:libLLVM\nleak:libSDL2\nleak:libdbus\nleak:libopenal\n"
         "leak:libfontconfig\nleak:libexpat\nleak:_dri.so\n";
}
