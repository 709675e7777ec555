#ifndef KELVARON_MAIN_XML_H
#define KELVARON_MAIN_XML_H

// Private helpers shared by the XML sources of the main object.
#include "Kelvaron_Main_state.h"

#include <tinyxml.h>

// The entry of an open document, or null for a handle outside 1..kXmlHandles
// or one whose entry holds no document.
inline XmlEntry* XmlFind(MainState* state, int handle)
{
    if (handle < 1 || handle > kXmlHandles)
        return 0;
    XmlEntry* entry = &state->xml[handle - 1];
    return entry->document ? entry : 0;
}

// Frees the document of an entry and clears its cursors.
void XmlRelease(XmlEntry* entry);

#endif
