#ifndef KELVARON_CDEBUGWO_H
#define KELVARON_CDEBUGWO_H

#include "Kelvaron_cSimpleWin.h"

class cConsole;

// The debug watch window: application variables given by address, shown as
// "name int real" lines refreshed twice a second, flowed in rows under a
// centred title. Registers the console command "debug" when it has a
// console. Watches keep the caller's name and variable pointers: remove a
// watch before its variables go away.
class cDebugWO : public cSimpleWin
{
public:
    explicit cDebugWO(cConsole* console, const char* title = 0);
    ~cDebugWO() override;

    int Frame() override;       // the fade, then the watch lines every 500 ms
    void Draw() override;
    void Relayout() override;

    // 1 added; 0 for a null name, two null pointers or a name already watched.
    int AddWatch(const char* name, int* intValue, double* realValue);
    int RemoveWatch(const char* name);   // 1 when removed
    int WatchCount();
    std::string FormatWatch(int index);  // as the window shows it; empty out of range
    void Refresh();                      // rebuilds the lines now

    static cDebugWO* Current();          // the target of the "debug" command, or null

private:
    struct DebugState* ds_;   // owned
};

#endif
