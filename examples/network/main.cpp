// A small chat over the SDK's network layer. One process hosts (it runs the
// server and connects to it as a client of its own), others join; every
// line typed (or read from a script) goes to everybody else, prefixed with
// the sender's name. Script commands, one per line:
//   say TEXT           send a line
//   sleep MS           keep receiving for MS milliseconds
//   wait-clients N     receive until N clients are connected (10 s at most)
//   list               print the client list with each round-trip time
// Without a script the lines come from standard input ("/list" prints the
// list); the program ends at the end of its input. With --screenshot the
// transcript is drawn with --font and saved as a PNG picture.
//
//   chat --host PORT --name NAME [--script FILE] [--font PNG --screenshot PNG]
//   chat --join PORT --name NAME [--script FILE]
#include "Kelvaron.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

const unsigned kPassword = 4321;
std::vector<std::string> gTranscript;

void Print(const std::string& line)
{
    printf("%s\n", line.c_str());
    fflush(stdout);
    gTranscript.push_back(line);
}

const char* Argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

// Handles everything waiting; false once the server is gone.
bool Pump()
{
    char* data = nullptr;
    unsigned size = 0;
    for (;;)
    {
        int cmd = INetwork->ReceiveData(&data, &size);
        if (cmd == 0)
            return true;
        if (cmd == 128 || cmd == 44)
        {
            Print("* the server closed the chat");
            return false;
        }
        if (cmd == 40 || cmd == 42)
            Print(std::string("* ") + data + (cmd == 40 ? " joined" : " left"));
        if (cmd == 64)
            Print(std::string(data, size));
        INetwork->FreeData(data);
    }
}

bool Wait(int ms)
{
    for (int waited = 0; waited < ms; waited += 10)
    {
        if (!Pump())
            return false;
        SDL_Delay(10);
    }
    return true;
}

void List()
{
    sClientInfo* list = nullptr;
    int n = INetwork->GetClientsInfo(&list);
    Print("* " + std::to_string(n) + " connected:");
    for (int i = 0; i < n; i++)
    {
        char line[96];
        snprintf(line, sizeof(line), "*   %-15s %u.%u.%u.%u ping %d ms (average %d ms)", list[i].name, list[i].ip >> 24,
                 (list[i].ip >> 16) & 255, (list[i].ip >> 8) & 255, list[i].ip & 255, list[i].ping,
                 list[i].pingAverage);
        Print(line);
    }
}

void Say(const std::string& name, const std::string& text)
{
    std::string line = name + ": " + text;
    if (INetwork->SendData(&line[0], static_cast<int>(line.size()), 0))
        Print(line);
}

// One command; false when the chat is over for this process.
bool Run(const std::string& name, const std::string& command)
{
    std::string verb = command.substr(0, command.find(' '));
    std::string rest = command.size() > verb.size() ? command.substr(verb.size() + 1) : "";
    if (verb == "say")
        Say(name, rest);
    else if (verb == "sleep")
        return Wait(atoi(rest.c_str()));
    else if (verb == "list")
    {
        INetwork->QueryClientsInfo();
        bool alive = Wait(100);
        List();
        return alive;
    }
    else if (verb == "wait-clients")
    {
        sClientInfo* list = nullptr;
        for (int i = 0; i < 1000 && INetwork->GetClientsInfo(&list) != atoi(rest.c_str()); i++)
            if (!Wait(10))
                return false;
    }
    return Pump();
}

void RunInteractive(const std::string& name)
{
    std::string line;
    for (;;)
    {
        pollfd in = {0, POLLIN, 0};
        if (poll(&in, 1, 10) > 0)
        {
            char buffer[256];
            if (!fgets(buffer, sizeof(buffer), stdin))
                return;
            line = buffer;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (line == "/list")
                Run(name, "list");
            else if (!line.empty())
                Say(name, line);
        }
        if (!Pump())
            return;
    }
}

void Screenshot(const char* font, const char* path)
{
    Kelvaron.resolutionx = 640;
    Kelvaron.resolutiony = 400;
    Kelvaron_CFont text;
    if (!Kelvaron.SetVideoMode() || !text.Create(font))
        return;
    SDL_Surface* s = Kelvaron.screen;
    IPrimitives->BoxColor(s, 0, 0, Sint16(s->w), Sint16(s->h), SDL_MapRGB(s->format, 12, 20, 36));
    int y = 8;
    for (const std::string& line : gTranscript)
    {
        text.PutString(Kelvaron.screen, 8, y, line.c_str(), nullptr);
        y += text.StringHeight() + 3;
    }
    IImage->SavePNG(path, Kelvaron.screen, 6);
}

} // namespace

int main(int argc, char** argv)
{
    const char* hostPort = Argument(argc, argv, "--host");
    const char* joinPort = Argument(argc, argv, "--join");
    const char* nameArg = Argument(argc, argv, "--name");
    const char* scriptPath = Argument(argc, argv, "--script");
    if ((!hostPort && !joinPort) || !nameArg)
    {
        fprintf(stderr, "usage: chat --host PORT | --join PORT, --name NAME [--script FILE]\n");
        return 2;
    }
    std::string name = nameArg;
    ILogSystem.Init("chat.log", 0x02, 5, "Kelvaron chat example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1 || !INetwork->Init(5))
        return 1;
    unsigned short port = static_cast<unsigned short>(atoi(hostPort ? hostPort : joinPort));
    if (hostPort && !INetwork->CreateServer(port, kPassword, 0))
        return 1;
    char host[] = "127.0.0.1";
    INetwork->SetTimeOut(5000);
    int code = INetwork->ConnectTo(host, port, &name[0], kPassword);
    if (code != 1)
    {
        fprintf(stderr, "chat: could not join (%d)\n", code);
        INetwork->Quit();
        Kelvaron.Quit();
        return 1;
    }
    Print("* " + name + (hostPort ? " hosts the chat on port " : " joined the chat on port ") + std::to_string(port));
    if (scriptPath)
    {
        std::ifstream script(scriptPath);
        std::string command;
        while (std::getline(script, command) && Run(name, command))
        {
        }
    }
    else
        RunInteractive(name);
    INetwork->Info();
    INetwork->Quit();
    const char* screenshot = Argument(argc, argv, "--screenshot");
    const char* font = Argument(argc, argv, "--font");
    if (screenshot && font)
        Screenshot(font, screenshot);
    Kelvaron.Quit();
    return 0;
}
