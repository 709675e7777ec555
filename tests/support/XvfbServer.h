#ifndef KELVARON_TESTS_XVFB_SERVER_H
#define KELVARON_TESTS_XVFB_SERVER_H

// A private X server for tests that need a real window, real input or OpenGL.
// Xvfb picks a free display itself (-displayfd) and writes its number only
// once it accepts connections, so tests running side by side never share a
// display and never talk to one that is not ready. -noreset keeps it alive
// when its last client disconnects (a test may open and close several windows).
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvaron_test
{

class XvfbServer
{
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);   // a crashed test leaves no server behind
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0)
        {
            close(fds[0]);
            return false;
        }
        // Xvfb writes the display number once it accepts connections; EOF means it exited.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
        {
            Stop();
            return false;
        }
        display_ = ":" + number;
        return Answers();
    }
    // The display counts as ready once a client gets an answer from it
    // (xdpyinfo, as scripts/xvfb.sh asks it), within five seconds.
    bool Answers()
    {
        if (std::system("command -v xdpyinfo >/dev/null 2>&1") != 0)
            return true;   // -displayfd alone: the server wrote its number once it listened
        const std::string ask = "xdpyinfo -display " + display_ + " >/dev/null 2>&1";
        for (int i = 0; i < 50; ++i)
        {
            if (std::system(ask.c_str()) == 0)
                return true;
            usleep(100000);
        }
        Stop();
        return false;
    }
    void Stop()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    ~XvfbServer() { Stop(); }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace kelvaron_test

#endif
