#ifndef KELVARON_CPU_H
#define KELVARON_CPU_H

// Processor identification and the block-copy routine chosen for it.

// Copies count bytes; the result carries no meaning. Points to the standard
// copy until Kelvaron.Init (or SelectCPUCore) chooses a routine.
extern void* (*Kelvaron_memcpy)(void* destination, const void* source, int count);

// Selects copy routine `number` (0..5, 10..21) and logs the choice at level 2;
// 1 when accepted, 0 refused (the routine stays).
unsigned char SelectCPUCore(int number);
// 1 when the CPUID instruction is available (the ID bit of the flags toggles).
int CPU_haveCPUID();
// Highest standard CPUID leaf. When it is at least 1 the 12-character vendor
// string goes into buffer (13 bytes); buffer[12] is always set to 0.
int CPU_GetString(char* buffer);
// Processor signature (EAX of CPUID leaf 1), 0 when that leaf does not exist.
int CPU_getCPUIDFamily();

// Identifies the processor. buffer null: logs the name and selects the copy
// routine; else writes the name into buffer (64 bytes). 0 without CPUID or MMX.
int GetCPUFeatures(char* buffer);

#endif
