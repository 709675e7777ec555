#ifndef KELVARON_INETWORK_H
#define KELVARON_INETWORK_H

// TCP server and client over the DataNet protocol (format in the README).
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
// The server runs on its own thread and relays user data between up to 7
// clients; the client receives on its own thread into a 512-entry queue.

// Client list entry; also the 28-byte record of the client-list message.
struct sClientInfo
{
    char name[16];       // NUL-terminated, at most 15 characters
    unsigned int ip;     // IPv4 address, first octet in the top byte
    int ping;            // ms, the latest round trip
    int pingAverage;     // ms, over the last 10 pings
};

// The two constants every message is scrambled with. Both ends must use the
// same values.
struct NET_ScrambleKeys
{
    unsigned int word;   // exclusive-or of every whole little-endian word
    unsigned char tail;  // exclusive-or of each of the 0..3 bytes after them
};

class Kelvaron_INetwork
{
public:
    Kelvaron_INetwork();
    ~Kelvaron_INetwork();
    Kelvaron_INetwork(const Kelvaron_INetwork&) = delete;
    Kelvaron_INetwork& operator=(const Kelvaron_INetwork&) = delete;

    // Scrambling constants of every connection made afterwards; null restores
    // the built-in defaults. 1 set, 0 while a server or client runs.
    static int SetScrambleKeys(const NET_ScrambleKeys* keys);
    static void GetScrambleKeys(NET_ScrambleKeys* keys);          // the constants in force
    static void GetDefaultScrambleKeys(NET_ScrambleKeys* keys);   // the built-in defaults

    // Starts SDL_net and opens "Network.log" at level (0..5). 1 initialised.
    int Init(char level);
    // Stops client and server (the interface can be initialised again).
    void Quit();

    // Starts the server thread listening on port: 1 running, 0 failure. With
    // dedicated set the call returns only when the server has stopped.
    int CreateServer(unsigned short port, unsigned int password, unsigned char dedicated);
    // 1 connected; other codes name the failure (see the README).
    int ConnectTo(char* host, unsigned short port, char* userName, unsigned int password);

    // Client: user data to the server, validated by its callback when validate
    // is 1, else relayed. 1 sent; 0 for no data, size <= 0 or a failed send.
    int SendData(char* data, int size, char validate);
    // The cmd of the next delivered DataNet (data and size set, data null when
    // there is no payload); 0 nothing waiting while a thread runs, 128 none runs.
    int ReceiveData(char** data, unsigned int* size);
    void FreeData(char*& data);   // releases a delivered payload, nulls the pointer

    // Number of listed clients; *list points to a copy valid until the next call.
    int GetClientsInfo(sClientInfo** list);
    int QueryClientsInfo();   // client requests; 1 sent
    int QueryKillClient();
    int QueryKillServer();    // not a client: stops this process's server, 0

    // Validation of cmd 66 data: 1 accepted, 0 refused; null relays everything.
    void SetCoreServerCallback(int (*callback)(char* data, int size));
    int Features(int mask);           // XORs mask in (-1 none): the mask, 0 not initialised
    void SetSimDelay(int delay, int unused);   // ms, 0..2500
    void SetTimeOut(int ms);          // connection time-out, at least 500 ms
    void Info();                      // statistics into the log

    unsigned char IsServer();
    unsigned char IsClient();
    unsigned int GetMyIP();           // server: its address; client: the server's; else 0
    char* GetMyUserName();            // null when not connected

    struct NetState* state() { return st_; }   // for the SDK's own sources

private:
    struct NetState* st_;   // owned
};

extern Kelvaron_INetwork* INetwork;

#endif
