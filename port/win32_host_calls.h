// The host's calls that may run a modal loop of the plug-in on the host's
// thread: the Cabrillo header form (ResetStats0) and the message box of
// SetupSet0. Such a loop handles the host's own messages too, and one of them
// may free the library (a timer, a shutdown): the loop would then go on in
// unmapped code. So while one runs, the library holds a reference to itself,
// given back when the host's outermost such call returns, after the library's
// last instruction: a few bytes of code outside the library (beside the
// threads' start code, win32_threads.cc) call FreeLibrary and then return to
// the host, as FreeLibraryAndExitThread does for a thread. A host that freed
// the library meanwhile has its unload then.
//
// The two entry points are assembly in the library alone
// (win32_entry_guards.cc): they count each call in and out here and return
// through that code when the reference is to be given back.

#ifndef VELKARO_PORT_WIN32_HOST_CALLS_H_
#define VELKARO_PORT_WIN32_HOST_CALLS_H_

#include <cstdint>

namespace velkaro::win32 {

// Finds the release code; at load, on the loading thread. Without it (no
// memory) no reference is ever taken.
void PrepareHostCalls();

// Called as a modal loop begins on the host's thread: inside a counted call,
// the library takes a reference to itself, once, until the outermost counted
// call returns. Outside one (a test calling the port directly) it does nothing.
void HoldLibraryDuringModalLoop();

}  // namespace velkaro::win32

// The counting, for the entry points' assembly (cdecl).
extern "C" void velkaro_EnterHostCall();
// Zero, or the module to free in the low half and the address of FreeLibrary
// in the high half (edx:eax).
extern "C" uint64_t velkaro_LeaveHostCall();
// The release code: with the module in ecx, FreeLibrary in edx and the call's
// result in eax, frees the module and returns to the caller of the entry point.
extern "C" void* velkaro_release_code;

#endif  // VELKARO_PORT_WIN32_HOST_CALLS_H_
