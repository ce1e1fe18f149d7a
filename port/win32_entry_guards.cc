// The entry points that may run a modal loop on the host's thread, as the
// export table names them (velkaro.def): each calls the plug-in's function
// with a copy of the host's arguments, counted in and out, and returns
// through the release code when the library's reference to itself is to be
// given back (see win32_host_calls.h). Part of the DLL alone: the functions
// they call are its entry points.
//
// The argument bytes are those of the host's argument lists (cdecl, i386):
// ResetStats0 takes 18 four-byte values, two doubles and three more
// pointers, 100 bytes; SetupSet0 takes none.

#include "port/win32_host_calls.h"

asm(R"(
    .macro VELKARO_COUNTED name, bytes
    .text
    .p2align 4
    .globl _velkaro_counted_\name
_velkaro_counted_\name:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    call _velkaro_EnterHostCall
    subl $\bytes, %esp
    leal 8(%ebp), %esi
    movl %esp, %edi
    movl $(\bytes / 4), %ecx
    cld
    rep movsl
    call _\name
    leal -8(%ebp), %esp
    pushl %eax                  # the result
    call _velkaro_LeaveHostCall # edx:eax: FreeLibrary and the module, or 0
    movl %eax, %ecx
    popl %eax
    popl %edi
    popl %esi
    popl %ebp
    testl %ecx, %ecx
    jnz 1f
    ret
1:
    jmp *_velkaro_release_code
    .endm

    VELKARO_COUNTED ResetStats0, 100
    VELKARO_COUNTED SetupSet0, 0
)");
