// A separate process for tests of what Q7Plugin reads when a process starts (the journal file)
// and keeps per user (the client id): makes a few calls and prints the client id.
#include "Q7Plugin.h"

#include <cstdio>

int main()
{
    int exportMode = 0;
    SetSyncMode(&exportMode);
    SessionHandle s = CreateSession();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MaxBeginNode(s, L"Probe-节点", identity, true);
    MaxEndNode(s);
    DestroySession(s);
    char cid[33] = {};
    Q7GetCid(cid, 33);
    std::printf("%s\n", cid);
    return 0;
}
