// XML documents of the main object: cursor moves and the element under the cursor.
#include "Kelvaron_Main.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main_xml.h"

#include <string>

namespace
{

// Hands back 0 so that a caller can return this call directly as its own failure result.
int NoCursor(const char* operation, int handle)
{
    ILogSystem.Msg(0, " . [Kelvaron.%s(%d)] Error: there is not an element pointed.\n", operation, handle);
    return 0;
}

// The entry of an open document with a cursor. Null for a refused handle
// (silently) or a document without cursor (the operation's error line).
XmlEntry* WithCursor(MainState* state, const char* operation, int handle)
{
    XmlEntry* entry = XmlFind(state, handle);
    if (entry && !entry->cursor)
        NoCursor(operation, handle);
    return entry && entry->cursor ? entry : 0;
}

// Every cursor move ends here, apart from the reset in XMLNodeFirst. A null target leaves the
// cursor where it was, so a loop on XMLNodeNext stops with the cursor still on the last element. A
// successful move also ends the detached state left by XMLNodeRemove.
int MoveTo(XmlEntry* entry, TiXmlElement* target)
{
    if (!target)
        return 0;
    entry->cursor = target;
    entry->detached = 0;
    return 1;
}

// Climbs the parent links from node until it meets ancestor or runs past the document, whose
// parent is null. A node counts as within itself.
bool IsWithin(const TiXmlNode* node, const TiXmlNode* ancestor)
{
    for (; node; node = node->Parent())
        if (node == ancestor)
            return true;
    return false;
}

// Looks at direct children only, in document order, so text inside a child element is not found,
// while text that follows a child element is.
TiXmlText* FirstText(TiXmlElement* element)
{
    for (TiXmlNode* n = element->FirstChild(); n; n = n->NextSibling())
        if (TiXmlText* text = n->ToText())
            return text;
    return 0;
}

TiXmlComment* FirstComment(TiXmlElement* element)
{
    for (TiXmlNode* n = element->FirstChild(); n; n = n->NextSibling())
        if (TiXmlComment* comment = n->ToComment())
            return comment;
    return 0;
}

// A null name finds nothing, so it never reaches TinyXML. The parent may be an element or the
// document itself.
TiXmlElement* FirstChildNamed(TiXmlNode* parent, const char* name)
{
    return name ? parent->FirstChildElement(name) : 0;
}

// These overloads let the templates below pick the TinyXML call by value type; doubles need one of
// a different name.
void SetAttr(TiXmlElement* e, const char* name, const char* value) { e->SetAttribute(name, value); }
void SetAttr(TiXmlElement* e, const char* name, int value) { e->SetAttribute(name, value); }
void SetAttr(TiXmlElement* e, const char* name, double value) { e->SetDoubleAttribute(name, value); }

bool QueryAttr(TiXmlElement* e, const char* name, const char** value)
{
    *value = e->Attribute(name);
    // The string still belongs to the attribute. A missing attribute sets the caller's pointer to
    // null.
    return *value != 0;
}
bool QueryAttr(TiXmlElement* e, const char* name, int* value)
{
    // A missing attribute and one that does not read as a number both give false here.
    return e->QueryIntAttribute(name, value) == TIXML_SUCCESS;
}
bool QueryAttr(TiXmlElement* e, const char* name, double* value)
{
    return e->QueryDoubleAttribute(name, value) == TIXML_SUCCESS;
}

template <typename T> int AttributeSet(MainState* state, int handle, const char* name, T value)
{
    // Tested before the handle, so a null name fails without an error line even when there is no
    // cursor.
    if (!name)
        return 0;
    XmlEntry* entry = WithCursor(state, "XMLAttributeSet", handle);
    if (!entry)
        return 0;
    SetAttr(entry->cursor, name, value);
    return 1;
}

template <typename T> int AttributeGet(MainState* state, int handle, const char* name, T* value)
{
    if (!name || !value)
        return 0;
    XmlEntry* entry = WithCursor(state, "XMLAttributeGet", handle);
    if (!entry)
        return 0;
    return QueryAttr(entry->cursor, name, value) ? 1 : 0;
}

} // namespace

int Kelvaron_Main::XMLNodeFirst(int handle)
{
    XmlEntry* entry = XmlFind(st_, handle);
    if (!entry)
        return 0;
    if (MoveTo(entry, entry->document->RootElement()))
        return 1;
    // A document without a root element loses its cursor, unlike other failed moves. Clearing
    // detached as well makes a following XMLNodeRestore report the missing cursor.
    entry->cursor = 0;
    entry->detached = 0;
    return 0;
}

int Kelvaron_Main::XMLNodeChild(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeChild", handle);
    if (!entry)
        return 0;
    return MoveTo(entry, entry->cursor->FirstChildElement());
}

int Kelvaron_Main::XMLNodeNext(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeNext", handle);
    if (!entry)
        return 0;
    // Steps over text and comments between the elements.
    return MoveTo(entry, entry->cursor->NextSiblingElement());
}

int Kelvaron_Main::XMLNodePrev(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodePrev", handle);
    if (!entry)
        return 0;
    // Takes the node directly before the cursor, whatever its kind. If that is text or a comment,
    // ToElement gives null and the cursor stays.
    TiXmlNode* prev = entry->cursor->PreviousSibling();
    return MoveTo(entry, prev ? prev->ToElement() : 0);
}

int Kelvaron_Main::XMLNodeParent(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeParent", handle);
    if (!entry)
        return 0;
    TiXmlNode* parent = entry->cursor->Parent();
    // The parent of the root element is the document, which is no element, so the call returns 0
    // and the cursor stays on the root.
    return MoveTo(entry, parent ? parent->ToElement() : 0);
}

int Kelvaron_Main::XMLNodeStore(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeStore", handle);
    if (!entry)
        return 0;
    // One slot per document: a second store overwrites the first. XMLNodeRestore leaves the slot
    // filled, so it can be used repeatedly.
    entry->stored = entry->cursor;
    return 1;
}

int Kelvaron_Main::XMLNodeRestore(int handle)
{
    XmlEntry* entry = XmlFind(st_, handle);
    if (!entry)
        return 0;
    // A cursor lost to XMLNodeRemove may come back through a stored one.
    if (!entry->cursor && !entry->detached)
        return NoCursor("XMLNodeRestore", handle);
    // Nothing stored, or a stored element that went with a removed subtree, gives 0 without an
    // error line.
    return MoveTo(entry, entry->stored);
}

// Follows a path of names from the document down and needs no cursor beforehand. With count 3 and
// "a", "b", "c" it finds root a, then b in a, then c in b, taking the first match at each level. A
// missing step leaves the cursor unchanged. The caller must pass count arguments of type const
// char*, since nothing here can check them.
int Kelvaron_Main::XMLNodePointTo(int handle, int count, ...)
{
    XmlEntry* entry = XmlFind(st_, handle);
    if (!entry || count < 1)
        return 0;
    va_list names;
    va_start(names, count);
    TiXmlElement* found = FirstChildNamed(entry->document, va_arg(names, const char*));
    for (int i = 1; i < count && found; i++)
        found = FirstChildNamed(found, va_arg(names, const char*));
    va_end(names);
    return MoveTo(entry, found);
}

int Kelvaron_Main::XMLNodeRemove(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeRemove", handle);
    if (!entry)
        return 0;
    // Kept in a local because the order matters: the stored cursor must be tested while the
    // subtree still exists, as IsWithin walks its parent links and RemoveChild deletes it.
    TiXmlElement* removed = entry->cursor;
    // A stored cursor inside the removed subtree would point to freed nodes.
    if (entry->stored && IsWithin(entry->stored, removed))
        entry->stored = 0;
    bool ok = removed->Parent()->RemoveChild(removed);
    // The element is gone, so the cursor must go too. The detached mark lets XMLNodeRestore work
    // without a cursor; XMLNodeFirst and XMLNodePointTo can also set a new one.
    entry->cursor = 0;
    entry->detached = 1;
    return ok ? 1 : 0;
}

int Kelvaron_Main::XMLNodeRename(int handle, const char* name)
{
    if (!name)
        return 0;
    XmlEntry* entry = WithCursor(st_, "XMLNodeRename", handle);
    if (!entry)
        return 0;
    entry->cursor->SetValue(name);
    return 1;
}

// Appends the element as the last child and moves the cursor onto it, so repeated calls nest:
// creating "a" then "b" puts b inside a. Call XMLNodeParent in between to get siblings.
int Kelvaron_Main::XMLNodeCreate(int handle, const char* name)
{
    if (!name)
        return 0;
    XmlEntry* entry = WithCursor(st_, "XMLNodeCreate", handle);
    if (!entry)
        return 0;
    // LinkEndChild takes ownership of the new element, so it is not deleted here.
    TiXmlNode* added = entry->cursor->LinkEndChild(new TiXmlElement(name));
    return MoveTo(entry, added ? added->ToElement() : 0);
}

const char* Kelvaron_Main::XMLNodeGetName(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLNodeGetName", handle);
    if (!entry)
        return 0;
    // Points into the element's own storage; renaming or removing the element invalidates it.
    return entry->cursor->Value();
}

int Kelvaron_Main::XMLAttributeSet(int handle, const char* name, const char* value)
{
    // Null is refused here because the shared template also takes numbers and does not test the
    // value.
    return value ? AttributeSet(st_, handle, name, value) : 0;
}

int Kelvaron_Main::XMLAttributeSet(int handle, const char* name, int value)
{
    return AttributeSet(st_, handle, name, value);
}

int Kelvaron_Main::XMLAttributeSet(int handle, const char* name, double value)
{
    return AttributeSet(st_, handle, name, value);
}

int Kelvaron_Main::XMLAttributeGet(int handle, const char* name, const char** value)
{
    return AttributeGet(st_, handle, name, value);
}

int Kelvaron_Main::XMLAttributeGet(int handle, const char* name, int* value)
{
    return AttributeGet(st_, handle, name, value);
}

int Kelvaron_Main::XMLAttributeGet(int handle, const char* name, double* value)
{
    return AttributeGet(st_, handle, name, value);
}

int Kelvaron_Main::XMLAttributeRemove(int handle, const char* name)
{
    if (!name)
        return 0;
    XmlEntry* entry = WithCursor(st_, "XMLAttributeRemove", handle);
    if (!entry)
        return 0;
    entry->cursor->RemoveAttribute(name);
    // Reports success whether or not the attribute existed.
    return 1;
}

const char* Kelvaron_Main::XMLTextGet(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLTextGet", handle);
    if (!entry)
        return 0;
    TiXmlText* text = FirstText(entry->cursor);
    // The pointer belongs to the text node and does not outlast a change by XMLTextSet or
    // XMLTextRemove.
    return text ? text->Value() : 0;
}

int Kelvaron_Main::XMLTextSet(int handle, const char* text)
{
    if (!text)
        return 0;
    XmlEntry* entry = WithCursor(st_, "XMLTextSet", handle);
    if (!entry)
        return 0;
    // Existing text is extended, not replaced: setting "ab" and then "cd" leaves "abcd". The
    // joined string is built in full before SetValue overwrites the old one.
    if (TiXmlText* old = FirstText(entry->cursor))
        old->SetValue(std::string(old->Value()) + text);
    else
        entry->cursor->LinkEndChild(new TiXmlText(text));
    return 1;
}

int Kelvaron_Main::XMLTextRemove(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLTextRemove", handle);
    if (!entry)
        return 0;
    TiXmlText* text = FirstText(entry->cursor);
    // Removes one text node per call; a later one then becomes the first.
    return text && entry->cursor->RemoveChild(text) ? 1 : 0;
}

const char* Kelvaron_Main::XMLCommentGet(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLCommentGet", handle);
    if (!entry)
        return 0;
    TiXmlComment* comment = FirstComment(entry->cursor);
    return comment ? comment->Value() : 0;
}

// Adds a comment and keeps the earlier ones. Since it goes in front of all children, XMLCommentGet
// returns the newest: after "A" and "B" it gives B, and once XMLCommentRemove has run, A.
int Kelvaron_Main::XMLCommentSet(int handle, const char* text)
{
    if (!text)
        return 0;
    XmlEntry* entry = WithCursor(st_, "XMLCommentSet", handle);
    if (!entry)
        return 0;
    // A local object is enough, because both insert calls store a clone of it.
    TiXmlComment comment(text);
    if (TiXmlNode* first = entry->cursor->FirstChild())
        return entry->cursor->InsertBeforeChild(first, comment) ? 1 : 0;
    return entry->cursor->InsertEndChild(comment) ? 1 : 0;
}

int Kelvaron_Main::XMLCommentRemove(int handle)
{
    XmlEntry* entry = WithCursor(st_, "XMLCommentRemove", handle);
    if (!entry)
        return 0;
    TiXmlComment* comment = FirstComment(entry->cursor);
    return comment && entry->cursor->RemoveChild(comment) ? 1 : 0;
}
