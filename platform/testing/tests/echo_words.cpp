// A program for ChildProcess's tests: "exit N WORDS..." prints each word on a line of its
// own, a line on standard error, and exits with N; "hang" waits until it is ended.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "hang") {
        std::puts("waiting");
        std::fflush(stdout);
        std::mutex mutex;
        std::condition_variable never;
        std::unique_lock lock(mutex);
        never.wait(lock, [] { return false; });
    }
    if (argc < 3 || std::string(argv[1]) != "exit") return 2;
    for (int i = 3; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    std::fputs("to standard error\n", stderr);
    return std::atoi(argv[2]);
}
