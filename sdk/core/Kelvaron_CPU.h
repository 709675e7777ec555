#ifndef KELVARON_CPU_H
#define KELVARON_CPU_H

// Processor identification and the block-copy routine chosen for it.

// Copies count bytes; the result carries no meaning. Points to the standard
// copy until Kelvaron.Init (or SelectCPUCore) chooses a routine.
extern void* (*Kelvaron_memcpy)(void* destination, const void* source, int count);

// Selects copy routine `number` (0..5, 10..21); 1 when accepted, 0 refused.
int SelectCPUCore(int number);
// 1 when the CPUID instruction is available (the ID bit of the flags toggles).
int CPU_haveCPUID();
// Vendor string of CPUID leaf 0 (12 characters).
const char* CPU_GetString();
// Processor signature of CPUID leaf 1 (EAX).
int CPU_getCPUIDFamily();

// Identifies the processor. buffer null: logs the name and selects the copy
// routine; else writes the name into buffer. 0 without CPUID or MMX.
int GetCPUFeatures(char* buffer);

#endif
