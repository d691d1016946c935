// Runs a command and prints its maximum resident size and its user and system time (its waited-for
// descendants included) to standard error:
//   bench_peak_memory <command> [arguments...]
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s command [arguments...]\n", argv[0]);
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0)
        return 127;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::fprintf(stderr, "peak memory %ld MB, user %.2f s, system %.2f s\n", usage.ru_maxrss / 1024,
                 seconds(usage.ru_utime), seconds(usage.ru_stime));
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
