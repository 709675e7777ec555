/*
 * Forwards each call to the global Kelvaron object and turns its status into a bool, where 1 alone
 * means success. The moves return no node, just whether they worked; the position is kept behind
 * the handle, so the order of calls on one handle matters.
 */
#ifndef ZOVA_XML_H
#define ZOVA_XML_H

// The engine's view of the library's handle-based XML services: every call the
// map types and level files make goes through these few wrappers.
#include "Kelvaron_Main.h"

namespace zova
{
namespace xml
{

inline bool Create(int h, const char* name) { return Kelvaron.XMLNodeCreate(h, name) == 1; }
inline bool Parent(int h) { return Kelvaron.XMLNodeParent(h) == 1; }
inline bool Child(int h) { return Kelvaron.XMLNodeChild(h) == 1; }
inline bool Next(int h) { return Kelvaron.XMLNodeNext(h) == 1; }
inline const char* Name(int h) { return Kelvaron.XMLNodeGetName(h); }
inline const char* Text(int h) { return Kelvaron.XMLTextGet(h); }
inline bool SetText(int h, const char* text) { return Kelvaron.XMLTextSet(h, text) == 1; }
// The Set overloads pass the library's status on unchanged. An unsigned value fits int and double
// equally well and needs a cast to compile.
inline int Set(int h, const char* name, const char* value) { return Kelvaron.XMLAttributeSet(h, name, value); }
inline int Set(int h, const char* name, int value) { return Kelvaron.XMLAttributeSet(h, name, value); }
inline int Set(int h, const char* name, double value) { return Kelvaron.XMLAttributeSet(h, name, value); }
inline bool Get(int h, const char* name, const char** value)
{
    // Starting from null means a failed read can't leave the caller's old pointer in place; a null
    // text also counts as failure.
    const char* v = 0;
    int r = Kelvaron.XMLAttributeGet(h, name, &v);
    *value = v;
    return r == 1 && v != 0;
}
inline bool Get(int h, const char* name, int* value) { return Kelvaron.XMLAttributeGet(h, name, value) == 1; }
inline bool Get(int h, const char* name, double* value) { return Kelvaron.XMLAttributeGet(h, name, value) == 1; }

} // namespace xml
} // namespace zova

#endif
