// A child process whose output the parent collects, for the tests that run
// code with other rights, another view of the mounts or a fresh process.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace child_output_detail {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where each thread of `pid` stands: its state, the kernel's stack and,
// where gdb is at hand, the program's, for a child that never ended.
inline std::string WhereItStands(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::string report;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = tasks + "/" + entry->d_name;
            report += "thread " + std::string(entry->d_name) + ": " + ReadAll(task + "/stat") +
                      "  waits in " + ReadAll(task + "/wchan") + "\n" + ReadAll(task + "/stack");
        }
        closedir(dir);
    }
    const std::string gdb = "timeout 60 gdb -batch -nx -p " + std::to_string(pid) +
                            " -ex 'thread apply all bt 40' 2>&1";
    if (access("/usr/bin/gdb", X_OK) == 0)
        if (FILE* bt = popen(gdb.c_str(), "r")) {
            char line[1024];
            while (fgets(line, sizeof line, bt))
                report += line;
            pclose(bt);
        }
    return report;
}

} // namespace child_output_detail

// Forks: the child runs `child` with the writing end of a pipe and exits with
// what it returns. Gives everything written to the pipe once the child has
// ended, its wait status in `status`; "" with status -1 when there is no
// pipe or no child. A child still running, or a pipe still open, after
// `seconds` (0: no end) is killed: the output then ends with where its
// threads stood, and the status is that of the kill.
inline std::string ChildOutput(const std::function<int(int out)>& child, int* status = nullptr,
                               int seconds = 0) {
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
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    std::string output;
    char buffer[4096];
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int waitMs = seconds ? 1000 : -1;
        if (poll(&ready, 1, waitMs) > 0) {
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, size_t(n));
        } else if (seconds && Clock::now() >= end) {
            output += "\n[still running after " + std::to_string(seconds) + " s]\n" +
                      child_output_detail::WhereItStands(pid);
            kill(pid, SIGKILL);
            break;
        }
    }
    close(pipeFds[0]);
    int ended = 0;
    waitpid(pid, &ended, 0);
    if (status)
        *status = ended;
    return output;
}
