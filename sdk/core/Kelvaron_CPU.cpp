/*
 * Identifies the processor and points the shared copy function at a matching routine.
 * GetCPUFeatures checks for CPUID, reads the vendor text and signature, and has DescribeCPU turn
 * them into a description and a code path number. Given a buffer it only reports the text; given
 * null it logs it and passes the number to SelectCPUCore, which installs the routine.
 */
#include "Kelvaron_CPU.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include "sdk/core/internal/CPUCopy.h"
#include "sdk/core/internal/CPUIdentify.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KELVARON_X86 1
#endif

// Starts at the standard copy, so calls work before a code path is selected.
void* (*Kelvaron_memcpy)(void*, const void*, int) = kelvaron::CopyStandard;

namespace
{

typedef void* (*CopyRoutine)(void*, const void*, int);

// Several numbers may share one routine and differ only in the name logged: 2 and 14 both use
// CopyMMX2.
struct CodePath
{
    CopyRoutine routine;
    const char* name;   // 0 for the normal path
};

// Indexed by code path number; a null routine is a refused number.
const CodePath kCodePaths[] = {
    {kelvaron::CopyStandard, 0},
    {kelvaron::CopyMMX1, "MMX-I"},
    {kelvaron::CopyMMX2, "MMX-II"},
    {kelvaron::CopyMMX5, "MMX-V"},
    {kelvaron::CopySSE2, "SSE-2"},
    {kelvaron::CopyK7, "K7"},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {kelvaron::CopyAthlon, "Athlon"},
    {kelvaron::CopyAthlon, "AthlonXP"},
    {kelvaron::CopyBanias, "Banias"},
    {kelvaron::CopyDothan, "Dothan"},
    {kelvaron::CopyMMX2, "PentiumIII"},
    {kelvaron::CopyP4_512, "P4 Willamette"},
    {kelvaron::CopyP4_512, "P4 Northwood"},
    {kelvaron::CopyP4_256, "P4 Prescott"},
    {kelvaron::CopyP4_256, "P4 Prescott+"},
    {kelvaron::CopyAthlon, "Athlon64"},
    {kelvaron::CopyMMX5, "Core/Core2"},
    {kelvaron::CopySSE2, "i5/i7"},
};
const int kCodePathCount = sizeof(kCodePaths) / sizeof(kCodePaths[0]);

} // namespace

unsigned char SelectCPUCore(int number)
{
    // The range tests must come before the table lookup. Numbers 6 to 9 lie inside the table but
    // have no routine, so they return 0 and leave the current copy function in place.
    if (number < 0 || number >= kCodePathCount || !kCodePaths[number].routine)
        return 0;
    Kelvaron_memcpy = kCodePaths[number].routine;
    if (kCodePaths[number].name)
        ILogSystem.Msg(2, " . Selected '%s' optimized code path.\n", kCodePaths[number].name);
    else
        ILogSystem.Msg(2, " . Selected normal code path.\n");
    return 1;
}

int CPU_haveCPUID()
{
#if defined(__x86_64__)
    // Flip the ID bit (21) of RFLAGS and see whether the flip sticks. The
    // pushes land below the stack pointer, so step over the red zone first.
    unsigned long before, after;
    // Both results must be registers, because the stack pointer moves inside the block. The last
    // push and pop put the original flags back.
    __asm__ __volatile__("lea -128(%%rsp), %%rsp\n\t"
                         "pushfq\n\t"
                         "popq %0\n\t"
                         "movq %0, %1\n\t"
                         "xorq $0x200000, %1\n\t"
                         "pushq %1\n\t"
                         "popfq\n\t"
                         "pushfq\n\t"
                         "popq %1\n\t"
                         "pushq %0\n\t"
                         "popfq\n\t"
                         "lea 128(%%rsp), %%rsp"
                         : "=&r"(before), "=&r"(after)
                         :
                         : "cc", "memory");
    // If the flags read 0x246 and then 0x200246, the XOR leaves 0x200000 and the answer is 1. A
    // bit that refuses to flip leaves 0 there.
    return ((before ^ after) & 0x200000UL) ? 1 : 0;
#elif defined(__i386__)
    unsigned long before, after;
    __asm__ __volatile__("pushfl\n\t"
                         "popl %0\n\t"
                         "movl %0, %1\n\t"
                         "xorl $0x200000, %1\n\t"
                         "pushl %1\n\t"
                         "popfl\n\t"
                         "pushfl\n\t"
                         "popl %1\n\t"
                         "pushl %0\n\t"
                         "popfl"
                         : "=&r"(before), "=&r"(after)
                         :
                         : "cc", "memory");
    return ((before ^ after) & 0x200000UL) ? 1 : 0;
#else
    return 0;
#endif
}

// Returns the highest basic CPUID leaf. A non-null buffer needs 13 bytes, twelve for the vendor
// and one for the terminator.
int CPU_GetString(char* buffer)
{
#if KELVARON_X86
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    if (buffer)
    {
        if (static_cast<int>(eax) >= 1)
        {
            memcpy(buffer + 0, &ebx, 4);   // "Genu" "ineI" "ntel": EBX, EDX, ECX
            memcpy(buffer + 4, &edx, 4);
            memcpy(buffer + 8, &ecx, 4);
        }
        buffer[12] = 0;
    }
    return static_cast<int>(eax);
#else
    if (buffer)
        buffer[12] = 0;
    return 0;
#endif
}

// Returns the whole EAX value of leaf 1, not just the family; GetCPUFeatures takes the separate
// fields out of it. The result is 0 when leaf 1 is not offered.
int CPU_getCPUIDFamily()
{
#if KELVARON_X86
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, 0) < 1)
        return 0;
    __cpuid(1, eax, ebx, ecx, edx);
    return static_cast<int>(eax);
#else
    return 0;
#endif
}

int GetCPUFeatures(char* buffer)
{
    const size_t kBufferSize = 64;   // 63 characters and the terminator
    if (!CPU_haveCPUID())
    {
        if (buffer)
        {
            buffer[0] = 0;
            return 1;
        }
        // Without CPUID, code path 0 still installs the standard copy and reports success.
        return SelectCPUCore(0);
    }
    char vendor[13];
    if (CPU_GetString(vendor) < 1)
    {
        if (buffer)
            snprintf(buffer, kBufferSize, "CPUID not available! A Pentium class processor is required");
        else
            ILogSystem.Msg(0, " . [Kelvaron.GetCPUFeatures()] Error: CPUID not available! Your CPU must be 486 or less\n");
        return 0;
    }
    int signature = CPU_getCPUIDFamily();
    kelvaron::CpuFacts facts;
    facts.vendor = vendor;
    facts.family = kelvaron::SignatureFamily(signature);
    facts.model = kelvaron::SignatureModel(signature);
    facts.extModel = kelvaron::SignatureExtModel(signature);
    facts.mmx = SDL_HasMMX() != SDL_FALSE;
    facts.sse = SDL_HasSSE() != SDL_FALSE;
    kelvaron::CpuDescription d = kelvaron::DescribeCPU(facts, buffer == 0);
    if (buffer)
    {
        // Longer text is cut to 63 characters, and the copy function stays as it was.
        snprintf(buffer, kBufferSize, "%s", d.text.c_str());
        return d.ok ? 1 : 0;
    }
    ILogSystem.Msg(0, "%s", d.text.c_str());
    if (!d.ok)
    {
        ILogSystem.Msg(0, "%s", d.error.c_str());
        return 0;
    }
    return SelectCPUCore(d.codePath);
}

int Kelvaron_Main::GetCPUName(char* buffer)
{
    // Null is refused here because GetCPUFeatures would take it as a request to select a code
    // path.
    if (!buffer)
        return 0;
    return GetCPUFeatures(buffer);
}
