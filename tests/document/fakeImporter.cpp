// Stands in for rhinohost-import in tests of the isolated import: what it does is the first word
// of the model file. "scene" copies the rest of the model file as the scene and says "left out"
// as a warning; "refuse" fails with a reason; "crash", "abort", "spin" (processor time) and
// "sleep" (wall time) misbehave; "eat" takes memory until none is given and tells how much.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    std::string word;
    in >> word;
    if (word == "scene") {
        std::stringstream rest;
        rest << in.rdbuf();
        std::ofstream(argv[2], std::ios::binary) << rest.str();
        std::puts("left out");
        return 0;
    }
    if (word == "refuse") {
        std::fputs("the model is no good\n", stderr);
        return 1;
    }
    if (word == "crash")
        std::raise(SIGSEGV);
    if (word == "abort")
        std::abort();
    if (word == "spin") {
        std::atomic<unsigned long> spins{0};
        for (;;)
            spins.fetch_add(1, std::memory_order_relaxed);
    }
    if (word == "sleep") {
        for (;;)
            ::pause();
    }
    if (word == "eat") {
        std::vector<char*> taken;
        try {
            for (;;) {
                char* block = new char[16 << 20];
                for (size_t i = 0; i < (16u << 20); i += 4096)
                    block[i] = 1;
                taken.push_back(block);
            }
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "took %zu MB\n", taken.size() * 16);
            return 1;
        }
    }
    return 3;
}
