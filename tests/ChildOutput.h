// A child process whose output the parent collects, for the tests that run
// code with other rights, another view of the mounts or a fresh process.
#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Forks: the child runs `child` with the writing end of a pipe and exits with
// what it returns. Gives everything written to the pipe once the child has
// ended, its wait status in `status`; "" with status -1 when there is no
// pipe or no child.
inline std::string ChildOutput(const std::function<int(int out)>& child, int* status = nullptr) {
    if (status)
        *status = -1;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "";
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return "";
    }
    if (pid == 0) {
        close(pipeFds[0]);
        _exit(child(pipeFds[1]));
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int ended = 0;
    waitpid(pid, &ended, 0);
    if (status)
        *status = ended;
    return output;
}
