// The library's own steps when the operating system loads and unloads it.
// The DLL entry runs them; the plug-in defines them, so the port needs to know
// nothing of the plug-in's objects.

#ifndef VELKARO_PORT_LIBRARY_LIFE_H_
#define VELKARO_PORT_LIBRARY_LIFE_H_

namespace velkaro {

// At load, once the library's static objects exist: false refuses the load.
bool LibraryLoaded();

// At unload, before the static objects are destroyed; on Windows under the
// loader lock. Runs the unload's steps once; the destructors find them done.
void LibraryUnloading();

}  // namespace velkaro

#endif  // VELKARO_PORT_LIBRARY_LIFE_H_
