#include "Kelvaron_CPU.h"

#include <cstring>

namespace
{
void* StandardCopy(void* d, const void* s, int n) { return memcpy(d, s, n > 0 ? n : 0); }
} // namespace

void* (*Kelvaron_memcpy)(void*, const void*, int) = StandardCopy;

// TODO(issue 2): processor identification and the copy routines.
int GetCPUFeatures(char*) { return 1; }
