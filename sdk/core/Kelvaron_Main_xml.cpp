// XML documents of the main object: the handle table, open, create, close, save.
#include "Kelvaron_Main.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main_xml.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

namespace
{

const char kFileType[] = "FILE";

// TinyXML parses, prints and frees element trees recursively, one set of
// stack frames per level: a few hundred kilobytes of "<a>" would overflow the
// stack. Documents nested deeper than this are refused before parsing.
const int kMaxDepth = 1000;
const char kTooDeep[] = "Document nested too deeply.";

XmlEntry* FreeEntry(MainState* state, int* handle)
{
    for (int i = 0; i < kXmlHandles; i++)
        if (!state->xml[i].document)
        {
            *handle = i + 1;
            return &state->xml[i];
        }
    return 0;
}

bool Starts(const char* p, const char* end, const char* text)
{
    size_t n = strlen(text);
    return static_cast<size_t>(end - p) >= n && memcmp(p, text, n) == 0;
}

bool StartsNoCase(const char* p, const char* end, const char* text)
{
    size_t n = strlen(text);
    if (static_cast<size_t>(end - p) < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (tolower(static_cast<unsigned char>(p[i])) != text[i])
            return false;
    return true;
}

const char* Past(const char* p, const char* end, const char* text)
{
    size_t n = strlen(text);
    for (; static_cast<size_t>(end - p) >= n; p++)
        if (memcmp(p, text, n) == 0)
            return p + n;
    return end;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// After "=" and blanks a quoted value runs to the matching quote, as the
// parser reads attribute values; anything else continues the tag.
const char* SkipValue(const char* p, const char* end)
{
    while (p < end && IsSpace(*p))
        p++;
    if (p < end && (*p == '"' || *p == '\''))
    {
        const char* close = static_cast<const char*>(memchr(p + 1, *p, end - p - 1));
        return close ? close + 1 : end;
    }
    return p;
}

// Scans an element's start tag from its name; returns the position behind
// its '>' and tells whether it closed itself ("/>").
const char* ScanStartTag(const char* p, const char* end, bool* selfClosed)
{
    *selfClosed = false;
    while (p < end)
    {
        char c = *p++;
        if (c == '=')
            p = SkipValue(p, end);
        else if (c == '>')
        {
            *selfClosed = p[-2] == '/';   // p[-2] is at least the name's first character
            return p;
        }
    }
    return end;
}

// "<?xml" declarations: quoted values follow only the three known names.
const char* ScanDeclaration(const char* p, const char* end)
{
    while (p < end && *p != '>')
    {
        if (StartsNoCase(p, end, "version") || StartsNoCase(p, end, "encoding") ||
            StartsNoCase(p, end, "standalone"))
        {
            while (p < end && *p != '=' && *p != '>')
                p++;
            if (p < end && *p == '=')
                p = SkipValue(p + 1, end);
            continue;
        }
        p++;
    }
    return p < end ? p + 1 : end;
}

// Deepest element nesting of a text, following the parser's reading of
// comments, CDATA, declarations, unknown tags, start and end tags, so that
// what it skips is skipped here too. Errs on the high side.
bool DepthWithin(const char* p, const char* end, int limit)
{
    int depth = 0;
    while (p < end)
    {
        p = static_cast<const char*>(memchr(p, '<', end - p));
        if (!p)
            return true;
        unsigned char next = p + 1 < end ? static_cast<unsigned char>(p[1]) : 0;
        bool selfClosed = false;
        if (StartsNoCase(p, end, "<?xml"))
            p = ScanDeclaration(p + 5, end);
        else if (Starts(p, end, "<!--"))
            p = Past(p + 4, end, "-->");
        else if (Starts(p, end, "<![CDATA["))
            p = Past(p + 9, end, "]]>");
        else if (next == '/')
        {
            depth = depth > 0 ? depth - 1 : 0;
            p = Past(p + 2, end, ">");
        }
        else if (isalpha(next) || next == '_' || next >= 127)
        {
            p = ScanStartTag(p + 1, end, &selfClosed);
            if (!selfClosed && ++depth > limit)
                return false;
        }
        else
            p = Past(p + 1, end, ">");
    }
    return true;
}

// Reads a regular file whole; false with the parser's error set otherwise.
bool ReadWholeFile(const char* path, TiXmlDocument* doc, std::string* text)
{
    FILE* f = fopen(path, "rb");
    struct stat st;
    if (!f || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
    {
        if (f)
            fclose(f);
        doc->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, 0, 0, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    text->clear();
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0)
        text->append(chunk, got);
    bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        doc->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, 0, 0, TIXML_ENCODING_UNKNOWN);
    return ok;
}

// Loads a file as the parser's own file loader does (line ends unified,
// encoding detected), from the bytes read once. 0 on success, else the
// error description.
const char* LoadFromFile(const char* path, TiXmlDocument* doc)
{
    std::string text;
    if (!ReadWholeFile(path, doc, &text))
        return doc->ErrorDesc();
    if (!DepthWithin(text.data(), text.data() + text.size(), kMaxDepth))
        return kTooDeep;
    if (text.empty())
    {
        doc->Parse("", 0, TIXML_DEFAULT_ENCODING);
        return doc->ErrorDesc();
    }
    FILE* mem = fmemopen(&text[0], text.size(), "rb");
    if (!mem)
    {
        doc->SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, 0, 0, TIXML_ENCODING_UNKNOWN);
        return doc->ErrorDesc();
    }
    bool ok = doc->LoadFile(mem, TIXML_DEFAULT_ENCODING);
    fclose(mem);
    return ok ? 0 : doc->ErrorDesc();
}

const char* ParseText(const std::string& text, TiXmlDocument* doc)
{
    if (!DepthWithin(text.data(), text.data() + text.size(), kMaxDepth))
        return kTooDeep;
    doc->Parse(text.c_str(), 0, TIXML_DEFAULT_ENCODING);
    return doc->Error() ? doc->ErrorDesc() : 0;
}

// The exact bytes the document's file form holds, printed into memory.
bool PrintToMemory(const TiXmlDocument* doc, std::string* out)
{
    char* buffer = 0;
    size_t length = 0;
    FILE* mem = open_memstream(&buffer, &length);
    if (!mem)
        return false;
    bool ok = doc->SaveFile(mem);
    ok = fclose(mem) == 0 && ok;
    if (ok && buffer)
        out->assign(buffer, length);
    free(buffer);
    return ok;
}

bool LibraryReady() { return Kelvaron.startTicks != -1 && IStuffDPF; }

const char* PackageName(int dpfHandle)
{
    const char* name = IStuffDPF ? IStuffDPF->GetFilename(dpfHandle) : 0;
    return name ? name : "";
}

// Loads the "FILE" block `name` as text; false when the package lacks it.
bool LoadFileBlock(int dpfHandle, const char* name, std::string* text)
{
    DPF_BlockData block;
    memset(&block, 0, sizeof(block));
    if (IStuffDPF->LoadBlock(dpfHandle, kFileType, name, &block) == 0 || !block.data)
        return false;
    text->assign(reinterpret_cast<const char*>(block.data), block.size);
    IStuffDPF->FreeBlock(&block);
    return true;
}

void FillBlockName(DPF_BlockData* block, const char* name)
{
    memset(block, 0, sizeof(*block));
    snprintf(block->name, sizeof(block->name), "%s", name);
    snprintf(block->type, sizeof(block->type), "%s", kFileType);
}

// Replaces the "FILE" block `name` with `bytes`; the result of the addition.
int StoreFileBlock(int dpfHandle, const char* name, const std::string& bytes)
{
    DPF_BlockData block;
    FillBlockName(&block, name);
    if (IStuffDPF->Search(dpfHandle, &block) == 1)
    {
        FillBlockName(&block, name);
        IStuffDPF->Delete(dpfHandle, &block);
    }
    FillBlockName(&block, name);
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(bytes.size());
    block.data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    return IStuffDPF->AddData(dpfHandle, &block);
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

void XmlRelease(XmlEntry* entry)
{
    delete entry->document;
    entry->document = 0;
    entry->cursor = 0;
    entry->stored = 0;
    entry->detached = 0;
}

void XmlCloseAll(MainState* state)
{
    for (int i = 0; i < kXmlHandles; i++)
        XmlRelease(&state->xml[i]);
}

int Kelvaron_Main::XMLOpen(const char* fileName)
{
    if (!fileName)
        return 0;
    int handle = 0;
    XmlEntry* entry = FreeEntry(st_, &handle);
    if (!entry)
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s')] Error: reached maximum limit of XML opened(%d)\n", fileName,
                       kXmlHandles);
        return 0;
    }
    TiXmlDocument* doc = new TiXmlDocument(fileName);
    if (const char* error = LoadFromFile(fileName, doc))
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s')] Error: %s\n", fileName, error);
        delete doc;
        return 0;
    }
    entry->document = doc;
    return handle;
}

int Kelvaron_Main::XMLOpen(int dpfHandle, const char* blockName)
{
    if (dpfHandle <= 0 || !blockName)
        return 0;
    const char* package = PackageName(dpfHandle);
    if (!LibraryReady())
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s','%s')] Error: Kelvaron was not initialized. Aborting the XML load.\n",
                       package, blockName);
        return 0;
    }
    int handle = 0;
    XmlEntry* entry = FreeEntry(st_, &handle);
    if (!entry)
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s','%s')] Error: reached maximum limit of XML opened(%d)\n", package,
                       blockName, kXmlHandles);
        return 0;
    }
    std::string text;
    if (!LoadFileBlock(dpfHandle, blockName, &text))
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s','%s')] Error: block not found in the given DPF.\n", package,
                       blockName);
        return 0;
    }
    TiXmlDocument* doc = new TiXmlDocument();
    if (const char* error = ParseText(text, doc))
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s','%s')] Error: %s\n", package, blockName, error);
        delete doc;
        return 0;
    }
    entry->document = doc;
    return handle;
}

int Kelvaron_Main::XMLOpen(const char* dpfName, const char* blockName)
{
    if (!dpfName || !blockName)
        return 0;
    if (!LibraryReady())
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLOpen('%s','%s')] Error: Kelvaron was not initialized. Aborting the XML load.\n",
                       dpfName, blockName);
        return 0;
    }
    int dpf = IStuffDPF->Open(dpfName);
    if (dpf <= 0)
        return 0;
    int handle = XMLOpen(dpf, blockName);
    IStuffDPF->Close(dpf);
    return handle;
}

namespace
{

// An XML name as parsers read it back: a letter, "_" or ":" first, then also
// digits, "-" and "."; bytes from 0x80 on are parts of UTF-8 letters.
bool IsXmlName(const char* name)
{
    auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
    if (!letter(*p))
        return false;
    for (++p; *p; ++p)
        if (!letter(*p) && !std::isdigit(*p) && *p != '-' && *p != '.')
            return false;
    return true;
}

} // namespace

int Kelvaron_Main::XMLCreate(const char* rootName)
{
    if (startTicks == -1)
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLCreate()] Error: Kelvaron was not initialized. Aborting the XML load.\n");
        return 0;
    }
    if (!rootName)
        return 0;
    // A document under any other root name could be saved but never read again.
    if (!IsXmlName(rootName))
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLCreate()] Error: '%s' is not a valid XML element name.\n", rootName);
        return 0;
    }
    int handle = 0;
    XmlEntry* entry = FreeEntry(st_, &handle);
    if (!entry)
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLCreate()] Error: reached maximum limit of XML opened(%d)\n", kXmlHandles);
        return 0;
    }
    TiXmlDocument* doc = new TiXmlDocument();
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    doc->LinkEndChild(new TiXmlElement(rootName));
    if (doc->Error() || !doc->RootElement())
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLCreate()] Error: %s\n", doc->ErrorDesc());
        delete doc;
        return 0;
    }
    entry->document = doc;
    entry->cursor = doc->RootElement();
    return handle;
}

void Kelvaron_Main::XMLClose(int handle)
{
    if (XmlEntry* entry = XmlFind(st_, handle))
        XmlRelease(entry);
}

int Kelvaron_Main::XMLSave(int handle, const char* fileName)
{
    XmlEntry* entry = XmlFind(st_, handle);
    if (!entry || !fileName)
        return 0;
    // The write's own outcome is not part of the result.
    MakeDirectory(fileName);
    entry->document->SaveFile(fileName);
    return 1;
}

int Kelvaron_Main::XMLSave(int handle, int dpfHandle, const char* blockName)
{
    if (!LibraryReady())
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLSave(%d,'%s','%s')] Error: Kelvaron was not initialized. Aborting the XML save.\n",
                       handle, PackageName(dpfHandle), blockName ? blockName : "");
        return 0;
    }
    XmlEntry* entry = XmlFind(st_, handle);
    if (!entry || dpfHandle <= 0 || !blockName)
        return 0;
    // Printed in memory: a temporary file in the working directory could be
    // clobbered by another program saving at the same time, or planted.
    std::string bytes;
    if (!PrintToMemory(entry->document, &bytes))
        return 0;
    return StoreFileBlock(dpfHandle, blockName, bytes);
}

int Kelvaron_Main::XMLSave(int handle, const char* dpfName, const char* blockName)
{
    if (!LibraryReady())
    {
        ILogSystem.Msg(0, " . [Kelvaron.XMLSave(%d,'%s','%s')] Error: Kelvaron was not initialized. Aborting the XML save.\n",
                       handle, dpfName ? dpfName : "", blockName ? blockName : "");
        return 0;
    }
    if (!XmlFind(st_, handle) || !dpfName || !blockName)
        return 0;
    int dpf = FileExists(dpfName) ? IStuffDPF->Open(dpfName) : IStuffDPF->Create(dpfName);
    if (dpf <= 0)
        return 0;
    int result = XMLSave(handle, dpf, blockName);
    IStuffDPF->Close(dpf);
    return result;
}
